// The Definitions section: export the broker's definitions to a file, import a file after showing
// what it holds, and copy one vhost's topology to another connected cluster.
import { Copy, Download, Upload, type LucideIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { formatInt } from "../../kit/format";
import { ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { useConnectionsStore } from "../../data/connectionsStore";
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { ChoiceSelect } from "../shared/ChoiceSelect";
import { FormField, FormRow } from "../shared/FormField";
import { NameSelect } from "../shared/NameSelect";
import { readOnlyProps } from "../shared/readOnlyProps";
import { useVhostNames } from "../shared/useVhostNames";
import { chooseImportFile, copyTopology, exportDefinitions, importDefinitions, type CopyTarget, type PendingImport } from "./definitionsFlows";

type Busy = "none" | "export" | "import" | "copy";

const sectionIcon = tabIcon({ kind: "admin", section: "definitions" });
// A scope value no vhost can have: names can't hold a NUL.
const wholeBroker = "\u0000whole";

function Card({ icon: Icon, title, note, children }: { icon: LucideIcon; title: string; note: string; children?: ReactNode }) {
  return (
    <section aria-label={title} className="w-full max-w-[760px] rounded-lg border border-line bg-editor">
      <header className="flex items-center gap-2 border-b border-line px-4 py-2.5">
        <Icon aria-hidden="true" className="size-4 shrink-0 text-fg-3" />
        <h2 className="text-sm font-semibold">{title}</h2>
        <span className="truncate text-xs text-fg-3">{note}</span>
      </header>
      <div className="flex flex-col gap-3 px-4 py-3">{children}</div>
    </section>
  );
}

/** A scope select: "Whole broker", then the vhosts. */
function ScopeSelect({ label, value, onChange, vhosts }: { label: string; value: string; onChange: (value: string) => void; vhosts: readonly string[] }) {
  const options = [{ value: wholeBroker, label: "Whole broker" }, ...vhosts.map((name) => ({ value: name, label: name }))];
  return <ChoiceSelect label={label} value={value} onChange={onChange} options={options} className="w-72" />;
}

const vhostOf = (scope: string) => (scope === wholeBroker ? null : scope);

export default function DefinitionsSection({ cid, tab, shown }: AdminSectionProps) {
  const vhosts = useVhostNames(cid, shown);
  const [exportScope, setExportScope] = useState(wholeBroker);
  const [importScope, setImportScope] = useState(wholeBroker);
  const [busy, setBusy] = useState<Busy>("none");
  const [pending, setPending] = useState<PendingImport | null>(null);
  const [importMessage, setImportMessage] = useState<string | null>(null);
  const [chosenTarget, setTarget] = useState<string | null>(null);
  const [chosenVhost, setCopyVhost] = useState<string | null>(null);
  const working = busy !== "none";
  const connectionName = tab.connection?.name ?? null;

  const targets = useConnectionsStore(
    useShallow((state) => state.profiles.filter((profile) => profile.id !== cid && state.sessions[profile.id] !== undefined && !profile.readOnly)),
  );
  const target: CopyTarget | undefined = targets.find((profile) => profile.id === chosenTarget) ?? targets[0];
  const copyVhost = chosenVhost !== null && vhosts.includes(chosenVhost) ? chosenVhost : (vhosts[0] ?? null);

  const runExport = async () => {
    setBusy("export");
    await exportDefinitions(cid, connectionName, vhostOf(exportScope));
    setBusy("none");
  };
  const choose = async () => {
    setImportMessage(null);
    const chosen = await chooseImportFile();
    if (chosen === null) return;
    if ("pending" in chosen) setPending(chosen.pending);
    else {
      setPending(null);
      setImportMessage(chosen.message);
    }
  };
  const runImport = async (file: PendingImport) => {
    const done = await importDefinitions(cid, file, vhostOf(importScope), () => setBusy("import"));
    setBusy("none");
    if (done) setPending(null);
  };
  const runCopy = async (to: CopyTarget, vhost: string) => {
    await copyTopology({ id: cid, name: connectionName }, { id: to.id, name: to.name }, vhost, (on) => setBusy(on ? "copy" : "none"));
  };

  return (
    <div data-slot="admin-section" className="flex h-full min-h-0 w-full flex-col">
      <ViewToolbar>
        <ViewTitle icon={sectionIcon} name="Definitions" kind="export and import the broker's topology" />
      </ViewToolbar>
      <div className="flex min-h-0 flex-1 flex-col items-start gap-4 overflow-y-auto p-4">
        <Card icon={Download} title="Export" note="users, vhosts, permissions, policies, exchanges, queues, bindings. No messages.">
          <FormField label="Scope">
            <ScopeSelect label="Export scope" value={exportScope} onChange={setExportScope} vhosts={vhosts} />
          </FormField>
          <div>
            <Button variant="primary" disabled={working} onClick={() => void runExport()}>
              {busy === "export" ? "Exporting…" : "Export JSON"}
            </Button>
          </div>
        </Card>

        <Card icon={Upload} title="Import" note="merges with what exists; nothing is deleted">
          <FormField label="Into" help={importScope === wholeBroker ? undefined : "Only what belongs to this vhost is imported."}>
            <ScopeSelect label="Import into" value={importScope} onChange={setImportScope} vhosts={vhosts} />
          </FormField>
          <button
            type="button"
            disabled={working}
            {...readOnlyProps(cid)}
            onClick={() => void choose()}
            className="rounded-md border border-dashed border-field-line px-4 py-5 text-sm text-fg-2 transition-colors hover:bg-hover disabled:pointer-events-none disabled:opacity-45"
          >
            {pending ? "Choose another definitions file" : "Choose a definitions file"} <span className="text-fg-3">(.json)</span>
          </button>
          {importMessage !== null ? <Banner tone="crit">{importMessage}</Banner> : null}
          {pending ? (
            <div data-slot="pending-import" className="flex flex-col gap-3">
              <div className="truncate font-mono text-xs text-fg-2" title={pending.path}>
                {pending.path}
              </div>
              <dl aria-label="What the file holds" className="grid grid-cols-[max-content_max-content] gap-x-6 gap-y-1 text-sm">
                {pending.counts.map(({ label, count }) => (
                  <div key={label} className="contents">
                    <dt className="text-fg-3">{label}</dt>
                    <dd className="text-right font-mono tabular-nums">{formatInt(count)}</dd>
                  </div>
                ))}
              </dl>
              <div>
                <Button variant="primary" disabled={working} {...readOnlyProps(cid)} onClick={() => void runImport(pending)}>
                  {busy === "import" ? "Importing…" : "Import"}
                </Button>
              </div>
            </div>
          ) : null}
        </Card>

        <Card icon={Copy} title="Copy topology to another connection" note="exchanges, queues, bindings and policies of one vhost">
          {target === undefined ? (
            <p className="text-sm text-fg-3">Connect another cluster that isn&apos;t read-only to copy a vhost&apos;s topology to it.</p>
          ) : (
            <>
              <FormRow>
                <FormField label="Target">
                  <ChoiceSelect label="Target" value={target.id} onChange={setTarget} options={targets.map((profile) => ({ value: profile.id, label: profile.name }))} />
                </FormField>
                <FormField label="Vhost">
                  <NameSelect label="Vhost" value={copyVhost ?? ""} onChange={setCopyVhost} options={vhosts} placeholder="Choose…" className="w-full" />
                </FormField>
              </FormRow>
              <div>
                <Button disabled={working || copyVhost === null} onClick={() => copyVhost !== null && void runCopy(target, copyVhost)}>
                  {busy === "copy" ? "Copying…" : "Copy exchanges, queues, bindings and policies"}
                </Button>
              </div>
            </>
          )}
        </Card>
      </div>
    </div>
  );
}
