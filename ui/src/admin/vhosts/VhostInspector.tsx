import { useId, useState } from "react";
import { toast } from "sonner";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { shortNodeName } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { Input } from "../../kit/Input";
import { SectionBar } from "../../kit/SectionBar";
import { Switch } from "../../kit/Switch";
import { MissingValue } from "../../kit/ToneLabel";
import { TargetLimits } from "../limits/TargetLimits";
import { PermissionsEditor } from "../permissions";
import { readOnlyTitle } from "../shared/constants";
import { FormField } from "../shared/FormField";
import { applyAdminChange, runAdminChange } from "../shared/runAdminChange";
import { TagEditor } from "../shared/TagEditor";
import { tagsDiffer } from "../shared/tagList";
import { QueueTypeChoice } from "./QueueTypeChoice";
import { useUserNames } from "./useUserNames";
import { ClusterState } from "./vhostColumns";
import { vhostDescription, type VhostRow } from "./vhostRows";
import { updateVhost, vhostDeleteBlock } from "./vhostWrites";

interface SettingsEdits {
  description?: string;
  tags?: string[];
  queueType?: string;
}

const noSuggestions: readonly string[] = [];

/** One vhost: its state, settings, tracing, who may use it and its limits. */
export function VhostInspector({ cid, row, readOnly, onDelete }: { cid: string; row: VhostRow; readOnly: boolean; onDelete: () => void }) {
  const id = useId();
  // Only what the user edited; the rest follows the broker's values.
  const [edits, setEdits] = useState<SettingsEdits>({});
  const userNames = useUserNames(cid);
  const stored = { description: vhostDescription(row.v), tags: row.tags, queueType: row.queueType };
  const settings = { ...stored, ...edits };
  const changed = settings.description !== stored.description || tagsDiffer(settings.tags, stored.tags) || settings.queueType !== stored.queueType;
  const readOnlyTip = readOnly ? readOnlyTitle : undefined;
  const deleteBlock = vhostDeleteBlock(row, readOnly);
  const nodes = Object.keys(row.v.cluster_state ?? {});

  const save = async () => {
    const outcome = await applyAdminChange(cid, () => updateVhost(cid, row, settings));
    if (!outcome.ok) return;
    setEdits({});
    if (outcome.value === "kept") toast.warning("This broker did not change the default queue type", { description: row.name });
    else toast.success("Virtual host updated", { description: row.name });
  };
  const trace = (on: boolean) => runAdminChange(cid, () => updateVhost(cid, row, { tracing: on }), on ? "Tracing on" : "Tracing off");

  return (
    <Inspector
      label="Virtual host"
      title={row.name}
      subtitle="Virtual host"
      actions={
        <Button variant="ghost" size="sm" disabled={deleteBlock !== null} title={deleteBlock ?? "Delete virtual host"} onClick={onDelete}>
          Delete
        </Button>
      }
    >
      <div className="px-3 py-2">
        <FactList
          rows={[
            { label: "cluster state", value: <ClusterState state={row.v.cluster_state} /> },
            { label: "nodes", value: nodes.length === 0 ? <MissingValue /> : nodes.map(shortNodeName).join(", ") },
            { label: "protected", value: row.v.protected_from_deletion === true ? "yes" : "no" },
          ]}
        />
      </div>
      <section aria-label="Settings">
        <SectionBar
          actions={
            changed ? (
              <Button variant="primary" size="sm" disabled={readOnly} title={readOnlyTip} onClick={() => void save()}>
                Save
              </Button>
            ) : null
          }
        >
          Settings
        </SectionBar>
        <fieldset disabled={readOnly} title={readOnlyTip} className="flex flex-col gap-3 px-3 py-2">
          <FormField label="Description" htmlFor={`${id}-description`}>
            <Input id={`${id}-description`} value={settings.description} onChange={(event) => setEdits({ ...edits, description: event.target.value })} />
          </FormField>
          <FormField label="Tags">
            <TagEditor value={settings.tags} onChange={(tags) => setEdits({ ...edits, tags })} suggestions={noSuggestions} disabled={readOnly} title={readOnlyTip} />
          </FormField>
          <FormField label="Default queue type" help="Used for queues declared without an x-queue-type.">
            <QueueTypeChoice value={settings.queueType} onChange={(queueType) => setEdits({ ...edits, queueType })} />
          </FormField>
          <div className="flex items-center gap-2">
            <Switch
              id={`${id}-tracing`}
              checked={row.v.tracing === true}
              disabled={readOnly}
              onCheckedChange={(on) => void trace(on)}
              aria-label="Tracing"
            />
            <label htmlFor={`${id}-tracing`} className="text-sm">
              Tracing
            </label>
            <span className="text-xs text-fg-3">firehose of every message; costly on a busy vhost</span>
          </div>
        </fieldset>
      </section>
      <PermissionsEditor cid={cid} perms={row.perms} fixed={{ vhost: row.name }} options={userNames} readOnly={readOnly} />
      <TargetLimits cid={cid} scope="vhost" target={row.name} limits={row.limits} readOnly={readOnly} />
    </Inspector>
  );
}
