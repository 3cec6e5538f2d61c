// The Shovels section: running shovels merged with the stored dynamic ones; restarted, edited and
// deleted from here, created in their dialog.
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
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { AdminSectionLayout } from "../shared/AdminSectionLayout";
import { LiveContent } from "../shared/LiveContent";
import { PluginMissing } from "../shared/PluginMissing";
import { readOnlyProps } from "../shared/readOnlyProps";
import { shovelColumns } from "./shovelColumns";
import { confirmAndDeleteShovel, restartShovel } from "./shovelFlows";
import { ShovelInspector } from "./ShovelInspector";
import { mergeShovels, shovelMatches, type ShovelRow } from "./shovelRows";
import { fetchShovelsData, shovelsKey } from "./shovelsData";

const sectionIcon = tabIcon({ kind: "admin", section: "shovels" });
const rowKey = (row: ShovelRow) => row.key;
const byName = { column: "name", desc: false };

export default function ShovelsSection({ cid, tab, shown }: AdminSectionProps) {
  const live = useLive(shovelsKey(cid), () => fetchShovelsData(cid), { enabled: shown });
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const readOnly = isReadOnly(cid);
  const loaded = live.data !== undefined;
  const data = live.data ?? null;
  const missing = loaded && data === null;

  const rows = useMemo(() => (data ? mergeShovels(data) : []), [data]);
  const shownRows = useMemo(() => rows.filter((row) => shovelMatches(row, filter)), [rows, filter]);
  const inspected = selected.size === 1 ? rows.find((row) => selected.has(row.key)) : undefined;
  const running = rows.filter((row) => row.state === "running").length;
  const focus = typeof tab.focus === "string" ? (rows.find((row) => row.name === tab.focus)?.key ?? null) : null;

  const edit = (row: ShovelRow) => {
    if (isReadOnly(cid) || !row.def) return;
    openDialog("create-shovel", { connectionId: cid, vhost: row.vhost, name: row.name, data: { shovel: row.def } });
  };
  const remove = async (row: ShovelRow) => {
    if (await confirmAndDeleteShovel(cid, row)) setSelected(new Set());
  };
  const menu = (row: ShovelRow): MenuEntry[] => [
    { label: "Restart", disabled: readOnly || !row.status, onSelect: () => void restartShovel(cid, row) },
    { label: "Edit shovel", disabled: readOnly || !row.def, onSelect: () => edit(row) },
    { separator: true },
    { label: "Delete shovel", danger: true, disabled: readOnly || !row.def, onSelect: () => void remove(row) },
  ];

  const toolbar = (
    <ViewToolbar>
      <ViewTitle icon={sectionIcon} name="Shovels" kind={data ? `${formatInt(rows.length)} in total · ${formatInt(running)} running` : undefined} />
      <FilterInput value={filter} onChange={setFilter} placeholder="Filter by name, vhost or state" />
      <Spacer />
      <Button size="sm" variant="secondary" disabled={missing} {...readOnlyProps(cid)} onClick={() => openDialog("create-shovel", { connectionId: cid })}>
        New shovel
      </Button>
    </ViewToolbar>
  );

  const inspector = inspected ? (
    <ShovelInspector
      key={inspected.key}
      row={inspected}
      readOnly={readOnly}
      onRestart={() => void restartShovel(cid, inspected)}
      onEdit={() => edit(inspected)}
      onDelete={() => void remove(inspected)}
    />
  ) : null;

  return (
    <AdminSectionLayout toolbar={toolbar} inspector={inspector}>
      <LiveContent hasData={loaded} error={live.error} onRetry={() => void live.refresh()}>
        {() =>
          data === null ? (
            <PluginMissing plugin="shovel" extra="rabbitmq_shovel rabbitmq_shovel_management" />
          ) : (
            <DataTable
              aria-label="Shovels"
              className="h-full"
              rows={shownRows}
              columns={shovelColumns}
              rowKey={rowKey}
              selected={selected}
              onSelectionChange={setSelected}
              onOpen={edit}
              selectFirst
              reveal={focus}
              menu={menu}
              defaultSort={byName}
              empty={filter.trim() !== "" ? "No shovels match." : "No shovels. Move and Replay create temporary ones too."}
            />
          )
        }
      </LiveContent>
    </AdminSectionLayout>
  );
}
