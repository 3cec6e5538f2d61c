import { useState } from "react";
import { Button } from "../../kit/Button";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { TargetLimits } from "../limits/TargetLimits";
import { PermissionsEditor, TopicPermissionsEditor } from "../permissions";
import { readOnlyTitle } from "../shared/constants";
import { runAdminChange } from "../shared/runAdminChange";
import { TagEditor } from "../shared/TagEditor";
import { tagsDiffer } from "../shared/tagList";
import { useVhostNames } from "../shared/useVhostNames";
import { PasswordEditor } from "./PasswordEditor";
import type { UserRow } from "./userRows";
import { ownTagsQuestion, updateUser } from "./userWrites";

/** One user: its tags, password, permissions, topic permissions and limits. */
export function UserInspector({
  cid,
  row,
  sessionUser,
  readOnly,
  onDelete,
}: {
  cid: string;
  row: UserRow;
  sessionUser: string | null;
  readOnly: boolean;
  onDelete: () => void;
}) {
  // Null while untouched, so the tags follow the broker's until the user edits them.
  const [editedTags, setEditedTags] = useState<string[] | null>(null);
  const tags = editedTags ?? row.tags;
  const vhostNames = useVhostNames(cid);
  const readOnlyTip = readOnly ? readOnlyTitle : undefined;

  const saveTags = async () => {
    const question = ownTagsQuestion(row.name, sessionUser, row.tags, tags);
    if (question && !(await confirmDestructive(cid, question))) return;
    if (await runAdminChange(cid, () => updateUser(cid, row, { tags }), "Tags saved", row.name)) setEditedTags(null);
  };

  return (
    <Inspector
      label="User"
      title={row.name}
      subtitle={row.name === sessionUser ? "You are logged in as this user" : "User"}
      actions={
        <Button variant="ghost" size="sm" disabled={readOnly} title={readOnlyTip ?? "Delete user"} onClick={onDelete}>
          Delete
        </Button>
      }
    >
      <section aria-label="Tags">
        <SectionBar
          actions={
            tagsDiffer(tags, row.tags) ? (
              <Button variant="primary" size="sm" disabled={readOnly} title={readOnlyTip} onClick={() => void saveTags()}>
                Save tags
              </Button>
            ) : null
          }
        >
          Tags
        </SectionBar>
        <div className="px-3 py-2">
          <TagEditor value={tags} onChange={setEditedTags} disabled={readOnly} title={readOnlyTip} />
        </div>
      </section>
      <PasswordEditor cid={cid} row={row} sessionUser={sessionUser} readOnly={readOnly} />
      <PermissionsEditor cid={cid} perms={row.perms} fixed={{ user: row.name }} options={vhostNames} readOnly={readOnly} />
      <TopicPermissionsEditor cid={cid} user={row.name} perms={row.tperms} vhosts={row.perms.map((entry) => entry.vhost)} readOnly={readOnly} />
      <TargetLimits cid={cid} scope="user" target={row.name} limits={row.limits} readOnly={readOnly} />
    </Inspector>
  );
}
