// Moves connection profiles between machines: exports them all to a file, or previews a file and
// imports the chosen entries.
import { Check, Download, FileInput, TriangleAlert } from "lucide-react";
import { Button } from "../kit/Button";
import { Checkbox } from "../kit/Checkbox";
import { SectionTitle } from "../kit/Field";
import { Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../shell/dialogs";
import { ImportEntryList } from "./ImportEntryList";
import { ImportResultView } from "./ImportResultView";
import { connectionCount } from "./importSelection";
import { useImportExport } from "./useImportExport";

export interface ConnectionsImportExportDialogProps {
  onClose: () => void;
}

export function ConnectionsImportExportDialog({ onClose }: ConnectionsImportExportDialogProps) {
  const dialog = useImportExport();
  const { busy, pending } = dialog;
  const chosen = pending?.selected.size ?? 0;

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
    >
      <DialogContent aria-describedby={undefined} data-slot="import-export-dialog" style={{ maxWidth: "min(640px, calc(100vw - 32px))" }}>
        <DialogHeader>
          <DialogTitle>Import and export connections</DialogTitle>
        </DialogHeader>
        <DialogBody className="flex flex-col gap-4">
          <p className="text-sm text-fg-2">
            Moves connections between machines as Velmora's own JSON file, with every option of each connection.
          </p>

          <section aria-label="Export" className="flex flex-col gap-3">
            <SectionTitle>Export</SectionTitle>
            <div className="flex items-center gap-2">
              <Checkbox
                id="export-include-secrets"
                checked={dialog.includeSecrets}
                disabled={busy}
                onCheckedChange={(checked) => dialog.setIncludeSecrets(checked === true)}
              />
              <label htmlFor="export-include-secrets" className="text-sm text-fg">
                Include passwords (plaintext) in the exported file
              </label>
            </div>
            {dialog.includeSecrets ? (
              <p className="flex items-center gap-1.5 text-xs text-warn">
                <TriangleAlert aria-hidden="true" className="size-3.5 shrink-0" />
                The file will contain plaintext credentials - store it somewhere safe.
              </p>
            ) : null}
            <div className="flex items-center gap-3">
              <Button type="button" disabled={busy} onClick={() => void dialog.exportToFile()}>
                <Download aria-hidden="true" />
                Export to file...
              </Button>
              {dialog.exportedCount !== null ? (
                <span role="status" className="flex items-center gap-1.5 text-sm text-ok">
                  <Check aria-hidden="true" className="size-3.5 shrink-0" />
                  Exported {connectionCount(dialog.exportedCount)}.
                </span>
              ) : null}
            </div>
          </section>

          <section aria-label="Import" className="flex flex-col gap-3 border-t border-line pt-4">
            <SectionTitle>Import</SectionTitle>
            <p className="text-sm text-fg-2">
              Import a Velmora export. Passwords come along only if they were exported with it; otherwise add them by editing each
              connection.
            </p>
            <div>
              <Button type="button" disabled={busy} onClick={() => void dialog.chooseImportFile()}>
                <FileInput aria-hidden="true" />
                {pending ? "Choose another file..." : "Choose file..."}
              </Button>
            </div>
            {pending ? (
              <ImportEntryList
                entries={pending.entries}
                selected={pending.selected}
                allSelected={dialog.allSelected}
                importableCount={dialog.importableCount}
                onToggle={dialog.toggle}
                onToggleAll={dialog.toggleAll}
              />
            ) : null}
            {dialog.importResult ? <ImportResultView result={dialog.importResult} /> : null}
          </section>
        </DialogBody>
        <DialogFooter>
          <span role="alert" title={dialog.error ?? undefined} className="min-w-0 flex-1 truncate text-sm text-danger">
            {dialog.error}
          </span>
          <Button type="button" variant={pending ? "ghost" : "secondary"} onClick={onClose}>
            Close
          </Button>
          {pending ? (
            <Button type="button" variant="primary" disabled={busy || chosen === 0} onClick={() => void dialog.importSelected()}>
              Import {chosen} {chosen === 1 ? "connection" : "connections"}
            </Button>
          ) : null}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export default ConnectionsImportExportDialog;
