// The dialog that creates, edits and duplicates a connection profile, in six sections, with a test
// against the broker and saving with or without connecting.
import { CircleAlert, Info, Zap } from "lucide-react";
import type { ComponentType, ReactNode } from "react";
import { useConnectionsStore } from "../data/connectionsStore";
import type { ConnectionProfile } from "../data/profiles";
import { Button } from "../kit/Button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "../shell/dialogs";
import { canSave, canTest, sectionBadges, type FormSectionId } from "./formSections";
import { AdvancedSection } from "./sections/AdvancedSection";
import { AmqpSection } from "./sections/AmqpSection";
import { GeneralSection } from "./sections/GeneralSection";
import { SafetySection } from "./sections/SafetySection";
import type { SectionProps } from "./sections/sectionProps";
import { SshSection } from "./sections/SshSection";
import { TlsSection } from "./sections/TlsSection";
import { SectionNav, sectionPanelId, sectionTabId } from "./SectionNav";
import { TestResultLine } from "./TestResultLine";
import { useConnectionForm } from "./useConnectionForm";

export interface ConnectionFormProps {
  /** The saved profile to edit. */
  editing?: ConnectionProfile;
  /** The saved profile to copy into a new one. */
  copyOf?: ConnectionProfile;
  onSaved: () => void;
  onCancel: () => void;
}

const sectionViews: Record<FormSectionId, ComponentType<SectionProps>> = {
  general: GeneralSection,
  tls: TlsSection,
  amqp: AmqpSection,
  ssh: SshSection,
  safety: SafetySection,
  advanced: AdvancedSection,
};

function formTitle(editing?: ConnectionProfile, copyOf?: ConnectionProfile): string {
  if (editing) return `Edit connection · ${editing.name}`;
  if (copyOf) return `New connection from ${copyOf.name}`;
  return "New connection";
}

function Note({ children }: { children: ReactNode }) {
  return (
    <p className="mb-4 flex items-start gap-2 rounded-md bg-fg/6 px-3 py-2 text-sm text-fg-2">
      <Info aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
      {children}
    </p>
  );
}

export function ConnectionForm({ editing, copyOf, onSaved, onCancel }: ConnectionFormProps) {
  const form = useConnectionForm(editing, copyOf, onSaved);
  const { input, section, loading, error } = form;
  const connected = useConnectionsStore((state) => (editing ? state.sessions[editing.id] !== undefined : false));
  const Section = sectionViews[section];
  const savable = canSave(input, loading);

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onCancel();
      }}
    >
      <DialogContent
        aria-describedby={undefined}
        data-slot="connection-form"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          document.getElementById("conn-name")?.focus();
        }}
        style={{
          maxWidth: "min(780px, calc(100vw - 2rem))",
          height: "min(640px, calc(100vh - 2rem))",
          maxHeight: "none",
        }}
      >
        <DialogHeader>
          <DialogTitle>{formTitle(editing, copyOf)}</DialogTitle>
        </DialogHeader>
        <div className="grid min-h-0 flex-1 grid-cols-[196px_minmax(0,1fr)]">
          <SectionNav section={section} badges={sectionBadges(input)} onSelect={form.setSection} />
          <div
            id={sectionPanelId}
            role="tabpanel"
            aria-labelledby={sectionTabId(section)}
            className="min-h-0 overflow-y-auto px-[22px] py-[18px]"
          >
            {connected ? <Note>You're connected with this connection. Changes apply the next time you connect.</Note> : null}
            {error ? (
              <p role="alert" className="mb-4 flex items-start gap-2 rounded-md bg-danger/10 px-3 py-2 text-sm text-danger">
                <CircleAlert aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
                {error}
              </p>
            ) : null}
            {copyOf && section === "general" ? <Note>Saved passwords aren't copied: enter them again.</Note> : null}
            <Section input={input} update={form.update} editing={editing} formId={form.id} />
          </div>
        </div>
        <DialogFooter>
          <Button type="button" variant="secondary" disabled={!canTest(input, loading)} onClick={() => void form.test()}>
            <Zap aria-hidden="true" />
            Test connection
          </Button>
          <div className="flex min-w-0 flex-1 items-center">
            <TestResultLine testing={form.testing} result={form.lastTestResult} />
          </div>
          <Button type="button" variant="ghost" onClick={onCancel}>
            Cancel
          </Button>
          <Button type="button" variant="secondary" disabled={!savable} onClick={() => void form.save(false)}>
            Save
          </Button>
          <Button type="button" variant="primary" disabled={!savable} onClick={() => void form.save(true)}>
            Save and connect
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export default ConnectionForm;
