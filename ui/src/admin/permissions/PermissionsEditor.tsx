import { useState } from "react";
import { Button } from "../../kit/Button";
import { SectionBar } from "../../kit/SectionBar";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { readOnlyTitle } from "../shared/constants";
import { NameSelect } from "../shared/NameSelect";
import { runAdminChange } from "../shared/runAdminChange";
import type { PermissionEntry } from "../users/userRows";
import { PermissionRow } from "./PermissionRow";
import { clearPermissions, clearPermissionsQuestion, fullAccess, savePermissions, ungranted, type Patterns } from "./permissionWrites";

const patternFields = ["configure", "write", "read"] as const;

/**
 * The permissions of one user on its vhosts, or of every user on one vhost: `fixed` names the side
 * that stays the same, and each row is labelled by the other.
 */
export function PermissionsEditor({
  cid,
  perms,
  fixed,
  options,
  readOnly,
}: {
  cid: string;
  perms: readonly PermissionEntry[];
  fixed: { user: string } | { vhost: string };
  /** The vhosts (or users) a grant may be given on. */
  options: readonly string[];
  readOnly: boolean;
}) {
  const byVhost = "user" in fixed;
  const other = byVhost ? "vhost" : "user";
  const pair = (name: string) => (byVhost ? { user: fixed.user, vhost: name } : { user: name, vhost: fixed.vhost });
  const [chosen, setChosen] = useState("");
  const grantable = ungranted(options, perms.map((entry) => (byVhost ? entry.vhost : entry.user)));

  const save = (name: string, patterns: Patterns) => {
    const { user, vhost } = pair(name);
    return runAdminChange(cid, () => savePermissions(cid, vhost, user, patterns), "Permissions saved", `${user} on ${vhost}`);
  };
  const clear = async (name: string) => {
    const { user, vhost } = pair(name);
    if (!(await confirmDestructive(cid, clearPermissionsQuestion(user, vhost)))) return;
    await runAdminChange(cid, () => clearPermissions(cid, vhost, user), "Permissions cleared", `${user} on ${vhost}`);
  };
  const grant = async () => {
    if (await save(chosen, fullAccess)) setChosen("");
  };

  return (
    <section aria-label="Permissions" data-slot="permissions-editor">
      <SectionBar>{`Permissions · ${perms.length}`}</SectionBar>
      {perms.length === 0 ? (
        <p className="px-3 py-2 text-sm text-fg-3">{byVhost ? "No access to any vhost." : "No user can access it."}</p>
      ) : null}
      {perms.map((entry) => {
        const name = byVhost ? entry.vhost : entry.user;
        return (
          <PermissionRow
            key={name}
            label={name}
            values={{ configure: entry.configure, write: entry.write, read: entry.read }}
            fields={patternFields}
            readOnly={readOnly}
            save={(values) => void save(name, { configure: values.configure, write: values.write, read: values.read })}
            clear={() => void clear(name)}
            clearTitle={`Clear permissions of ${entry.user} on ${entry.vhost}`}
          />
        );
      })}
      {grantable.length > 0 ? (
        <div className="flex items-center gap-2 px-3 py-2">
          <NameSelect
            value={chosen}
            onChange={setChosen}
            options={grantable}
            placeholder={`Grant on ${other}…`}
            label={`${other} to grant`}
            disabled={readOnly}
            title={readOnly ? readOnlyTitle : undefined}
            className="min-w-0 flex-1"
          />
          <Button
            size="sm"
            disabled={readOnly || chosen === ""}
            title={readOnly ? readOnlyTitle : "Grant .* on configure, write and read"}
            onClick={() => void grant()}
          >
            Grant
          </Button>
        </div>
      ) : null}
    </section>
  );
}
