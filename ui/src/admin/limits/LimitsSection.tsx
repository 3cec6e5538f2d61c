// The Limits section: every vhost and user limit in one table, changed in place; new ones are set
// in a strip under the toolbar.
import { useMemo, useState } from "react";
import { formatInt } from "../../kit/format";
import { FilterInput } from "../../kit/FilterInput";
import { ToggleButton } from "../../kit/list";
import { DataTable, type Column } from "../../kit/table";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { useLive } from "../../data/liveCache";
import { isReadOnly } from "../../shell/dialogs/safety";
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { AdminSectionLayout } from "../shared/AdminSectionLayout";
import { LiveContent } from "../shared/LiveContent";
import { readOnlyProps } from "../shared/readOnlyProps";
import { buildLimitRows, limitMatches, limitRowKey, type LimitRow } from "./limitRows";
import { LimitRowEditor } from "./LimitRowEditor";
import { fetchLimitsData, limitsKey } from "./limitsData";
import { NewLimitBar } from "./NewLimitBar";

const sectionIcon = tabIcon({ kind: "admin", section: "limits" });

function limitColumns(cid: string, readOnly: boolean): Column<LimitRow>[] {
  return [
    { id: "scope", header: "scope", width: 90, cell: (row) => row.scope, sortValue: (row) => row.scope },
    { id: "target", header: "target", width: 220, cell: (row) => row.target, sortValue: (row) => row.target },
    { id: "limit", header: "limit", width: 160, cell: (row) => row.limit, sortValue: (row) => row.limit },
    { id: "max", header: "max", width: 90, align: "right", cell: (row) => formatInt(row.value), sortValue: (row) => row.value },
    { id: "change", header: "change", mono: false, cell: (row) => <LimitRowEditor cid={cid} row={row} readOnly={readOnly} /> },
  ];
}

export default function LimitsSection({ cid, shown }: AdminSectionProps) {
  const live = useLive(limitsKey(cid), () => fetchLimitsData(cid), { enabled: shown });
  const [filter, setFilter] = useState("");
  const [adding, setAdding] = useState(false);
  const readOnly = isReadOnly(cid);
  const columns = useMemo(() => limitColumns(cid, readOnly), [cid, readOnly]);
  const rows = useMemo(() => (live.data ? buildLimitRows(live.data.vhostLimits, live.data.userLimits) : []), [live.data]);
  const shownRows = useMemo(() => rows.filter((row) => limitMatches(row, filter)), [rows, filter]);

  const toolbar = (
    <ViewToolbar>
      <ViewTitle icon={sectionIcon} name="Limits" kind={`${formatInt(rows.length)} set`} />
      <FilterInput value={filter} onChange={setFilter} placeholder="Filter by target or limit" />
      <Spacer />
      <ToggleButton pressed={adding} onToggle={setAdding} title="New limit" {...readOnlyProps(cid)}>
        New limit
      </ToggleButton>
    </ViewToolbar>
  );
  const notice =
    adding && live.data && !readOnly ? (
      <NewLimitBar cid={cid} vhostNames={live.data.vhostNames} userNames={live.data.userNames} onClose={() => setAdding(false)} />
    ) : null;

  return (
    <AdminSectionLayout toolbar={toolbar} notice={notice}>
      <LiveContent hasData={live.data !== undefined} error={live.error} onRetry={() => void live.refresh()}>
        {() => (
          <DataTable
            aria-label="Limits"
            className="h-full"
            rows={shownRows}
            columns={columns}
            rowKey={limitRowKey}
            defaultSort={{ column: "scope", desc: false }}
            empty={
              filter.trim() === "" ? "No limits are set. Vhost limits cap connections and queues; user limits cap connections and channels." : "No limits match."
            }
          />
        )}
      </LiveContent>
    </AdminSectionLayout>
  );
}
