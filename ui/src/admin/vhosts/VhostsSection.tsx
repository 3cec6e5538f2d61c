// The Virtual hosts section: every vhost with its figures, queue count and cluster state; the
// selected one is edited in the inspector.
import { useMemo, useState } from "react";
import { Button } from "../../kit/Button";
import { formatInt } from "../../kit/format";
import { FilterInput } from "../../kit/FilterInput";
import type { MenuEntry } from "../../kit/menus";
import { DataTable } from "../../kit/table";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { useLive } from "../../data/liveCache";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { isReadOnly } from "../../shell/dialogs/safety";
import { openTab } from "../../shell/tabs/openTab";
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { AdminSectionLayout } from "../shared/AdminSectionLayout";
import { LiveContent } from "../shared/LiveContent";
import { readOnlyProps } from "../shared/readOnlyProps";
import { confirmAndDeleteVhost } from "./deleteVhostFlow";
import { useQueueCounts } from "./useQueueCounts";
import { vhostColumns, type VhostTableRow } from "./vhostColumns";
import { VhostInspector } from "./VhostInspector";
import { buildVhostRows, vhostMatches } from "./vhostRows";
import { fetchVhostsData, vhostsKey } from "./vhostsData";
import { vhostDeleteBlock } from "./vhostWrites";

const sectionIcon = tabIcon({ kind: "admin", section: "vhosts" });
const rowKey = (row: VhostTableRow) => row.name;

export default function VhostsSection({ cid, tab, shown }: AdminSectionProps) {
  const live = useLive(vhostsKey(cid), () => fetchVhostsData(cid), { enabled: shown });
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const readOnly = isReadOnly(cid);

  const baseRows = useMemo(() => (live.data ? buildVhostRows(live.data) : []), [live.data]);
  const names = useMemo(() => baseRows.map((row) => row.name), [baseRows]);
  const counts = useQueueCounts(cid, names, shown);
  const rows = useMemo<VhostTableRow[]>(() => baseRows.map((row) => ({ ...row, queues: counts?.[row.name] })), [baseRows, counts]);
  const shownRows = useMemo(() => rows.filter((row) => vhostMatches(row, filter)), [rows, filter]);
  const chosen = rows.filter((row) => selected.has(row.name));

  const openQueues = (row: VhostTableRow) => openTab(cid, { kind: "queues", vhost: row.name });
  const remove = async (name: string) => {
    if (await confirmAndDeleteVhost(cid, name)) setSelected(new Set());
  };
  const menu = (row: VhostTableRow): MenuEntry[] => [
    { label: "Open queues", onSelect: () => openQueues(row) },
    { separator: true },
    { label: "Delete virtual host", danger: true, disabled: vhostDeleteBlock(row, readOnly) !== null, onSelect: () => void remove(row.name) },
  ];

  const toolbar = (
    <ViewToolbar>
      <ViewTitle icon={sectionIcon} name="Virtual hosts" kind={`${formatInt(rows.length)} in total`} />
      <FilterInput value={filter} onChange={setFilter} placeholder="Filter by name or description" />
      <Spacer />
      <Button size="sm" {...readOnlyProps(cid)} onClick={() => openDialog("create-vhost", { connectionId: cid })}>
        New virtual host
      </Button>
    </ViewToolbar>
  );

  const inspected = chosen.length === 1 ? chosen[0] : null;
  const inspector = inspected ? <VhostInspector key={inspected.name} cid={cid} row={inspected} readOnly={readOnly} onDelete={() => void remove(inspected.name)} /> : null;

  return (
    <AdminSectionLayout toolbar={toolbar} inspector={inspector}>
      <LiveContent hasData={live.data !== undefined} error={live.error} onRetry={() => void live.refresh()}>
        {() => (
          <DataTable
            aria-label="Virtual hosts"
            className="h-full"
            rows={shownRows}
            columns={vhostColumns}
            rowKey={rowKey}
            selected={selected}
            onSelectionChange={setSelected}
            onOpen={openQueues}
            selectFirst
            reveal={typeof tab.focus === "string" ? tab.focus : null}
            menu={menu}
            defaultSort={{ column: "name", desc: false }}
            empty={filter.trim() === "" ? "No virtual hosts." : "No virtual hosts match."}
          />
        )}
      </LiveContent>
    </AdminSectionLayout>
  );
}
