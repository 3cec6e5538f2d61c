// The Users section: every user with its tags, access, password state and limits; one selected user
// is edited in the inspector, several are deleted together.
import { useCallback, useMemo, useState } from "react";
import { Button } from "../../kit/Button";
import { formatInt } from "../../kit/format";
import { FilterInput } from "../../kit/FilterInput";
import { Inspector } from "../../kit/inspector";
import type { MenuEntry } from "../../kit/menus";
import { EmptyState } from "../../kit/states";
import { DataTable } from "../../kit/table";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { useLive } from "../../data/liveCache";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { isReadOnly } from "../../shell/dialogs/safety";
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { AdminSectionLayout } from "../shared/AdminSectionLayout";
import { LiveContent } from "../shared/LiveContent";
import { readOnlyProps } from "../shared/readOnlyProps";
import { useSessionUser } from "../shared/useSessionUser";
import { confirmAndDeleteUsers } from "./deleteUsersFlow";
import { UserInspector } from "./UserInspector";
import { userColumns } from "./userColumns";
import { buildUserRows, userMatches, type UserRow } from "./userRows";
import { fetchUsersData, usersKey } from "./usersData";

const sectionIcon = tabIcon({ kind: "admin", section: "users" });
const rowKey = (row: UserRow) => row.name;

export default function UsersSection({ cid, tab, shown }: AdminSectionProps) {
  const live = useLive(usersKey(cid), () => fetchUsersData(cid), { enabled: shown });
  const sessionUser = useSessionUser(cid);
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const readOnly = isReadOnly(cid);

  const rows = useMemo(() => (live.data ? buildUserRows(live.data) : []), [live.data]);
  const shownRows = useMemo(() => rows.filter((row) => userMatches(row, filter)), [rows, filter]);
  const chosen = rows.filter((row) => selected.has(row.name));

  const remove = useCallback(
    async (names: readonly string[]) => {
      if (await confirmAndDeleteUsers(cid, names, sessionUser)) setSelected(new Set());
    },
    [cid, sessionUser],
  );

  const menu = (row: UserRow, selection: Set<string>): MenuEntry[] => {
    const names = selection.size > 1 && selection.has(row.name) ? [...selection] : [row.name];
    const label = names.length > 1 ? `Delete ${names.length} users` : "Delete user";
    return [{ label, danger: true, disabled: readOnly, onSelect: () => void remove(names) }];
  };

  const toolbar = (
    <ViewToolbar>
      <ViewTitle icon={sectionIcon} name="Users" kind={`${formatInt(rows.length)} in total`} />
      <FilterInput value={filter} onChange={setFilter} placeholder="Filter by name or tag" />
      <Spacer />
      {chosen.length > 1 ? (
        <Button variant="destructive" size="sm" {...readOnlyProps(cid)} onClick={() => void remove(chosen.map((row) => row.name))}>
          {`Delete ${chosen.length} users`}
        </Button>
      ) : null}
      <Button size="sm" {...readOnlyProps(cid)} onClick={() => openDialog("create-user", { connectionId: cid })}>
        New user
      </Button>
    </ViewToolbar>
  );

  let inspector = null;
  if (chosen.length > 1) {
    inspector = (
      <Inspector label="Selection" title={`${chosen.length} users selected`}>
        <EmptyState title="Several selected">Delete them together from the toolbar or the right-click menu.</EmptyState>
      </Inspector>
    );
  } else if (chosen.length === 1) {
    const [row] = chosen;
    inspector = <UserInspector key={row.name} cid={cid} row={row} sessionUser={sessionUser} readOnly={readOnly} onDelete={() => void remove([row.name])} />;
  }

  return (
    <AdminSectionLayout toolbar={toolbar} inspector={inspector}>
      <LiveContent hasData={live.data !== undefined} error={live.error} onRetry={() => void live.refresh()}>
        {() => (
          <DataTable
            aria-label="Users"
            className="h-full"
            rows={shownRows}
            columns={userColumns}
            rowKey={rowKey}
            selected={selected}
            onSelectionChange={setSelected}
            multi
            selectFirst
            reveal={typeof tab.focus === "string" ? tab.focus : null}
            menu={menu}
            defaultSort={{ column: "name", desc: false }}
            empty={filter.trim() === "" ? "No users." : "No users match."}
          />
        )}
      </LiveContent>
    </AdminSectionLayout>
  );
}
