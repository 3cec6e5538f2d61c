import { useState } from "react";
import { Button } from "../../kit/Button";
import { Input } from "../../kit/Input";
import { SectionBar } from "../../kit/SectionBar";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { readOnlyTitle } from "../shared/constants";
import { NameSelect } from "../shared/NameSelect";
import { runAdminChange } from "../shared/runAdminChange";
import type { TopicPermissionEntry } from "../users/userRows";
import { PermissionRow } from "./PermissionRow";
import { clearTopicPermissions, clearTopicPermissionsQuestion, saveTopicPermissions, type TopicPatterns } from "./permissionWrites";

const topicFields = ["exchange", "write", "read"] as const;

/** A user's topic permissions, one row per vhost and exchange. */
export function TopicPermissionsEditor({
  cid,
  user,
  perms,
  vhosts,
  readOnly,
}: {
  cid: string;
  user: string;
  perms: readonly TopicPermissionEntry[];
  /** The vhosts a grant may be given on. */
  vhosts: readonly string[];
  readOnly: boolean;
}) {
  const [vhost, setVhost] = useState("");
  const [exchange, setExchange] = useState("amq.topic");
  const readOnlyTip = readOnly ? readOnlyTitle : undefined;

  const save = (entryVhost: string, patterns: TopicPatterns) =>
    runAdminChange(cid, () => saveTopicPermissions(cid, entryVhost, user, patterns), "Topic permissions saved", `${user} on ${entryVhost} / ${patterns.exchange}`);
  const clear = async (entryVhost: string) => {
    if (!(await confirmDestructive(cid, clearTopicPermissionsQuestion(user, entryVhost)))) return;
    await runAdminChange(cid, () => clearTopicPermissions(cid, entryVhost, user), "Topic permissions cleared", `${user} on ${entryVhost}`);
  };
  const grant = async () => {
    if (await save(vhost, { exchange: exchange.trim(), write: ".*", read: ".*" })) setVhost("");
  };

  return (
    <section aria-label="Topic permissions" data-slot="topic-permissions-editor">
      <SectionBar>{`Topic permissions · ${perms.length}`}</SectionBar>
      {perms.length === 0 ? <p className="px-3 py-2 text-sm text-fg-3">None set: topic exchanges don&apos;t restrict routing keys for this user.</p> : null}
      {perms.map((entry) => (
        <PermissionRow
          key={`${entry.vhost}\u0000${entry.exchange}`}
          label={`${entry.vhost} / ${entry.exchange}`}
          values={{ exchange: entry.exchange, write: entry.write, read: entry.read }}
          fields={topicFields}
          lockFirst
          readOnly={readOnly}
          save={(values) => void save(entry.vhost, { exchange: entry.exchange, write: values.write, read: values.read })}
          clear={() => void clear(entry.vhost)}
          clearTitle={`Clear topic permissions of ${user} on ${entry.vhost}`}
        />
      ))}
      <div className="flex items-center gap-2 px-3 py-2">
        <NameSelect
          value={vhost}
          onChange={setVhost}
          options={vhosts}
          placeholder="Vhost…"
          label="Vhost for topic permissions"
          disabled={readOnly}
          title={readOnlyTip}
          className="min-w-0 flex-1"
        />
        <Input
          value={exchange}
          placeholder="exchange"
          aria-label="Exchange for topic permissions"
          spellCheck={false}
          autoComplete="off"
          disabled={readOnly}
          title={readOnlyTip}
          onChange={(event) => setExchange(event.target.value)}
          className="min-w-0 flex-1 font-mono text-xs"
        />
        <Button
          size="sm"
          disabled={readOnly || vhost === "" || exchange.trim() === ""}
          title={readOnlyTip ?? "Grant .* on write and read"}
          onClick={() => void grant()}
        >
          Grant
        </Button>
      </div>
    </section>
  );
}
