// The Federation section: upstreams, running links and upstream sets; upstreams are added and edited
// in their dialog. Passwords inside URIs are masked wherever they show.
import { useMemo, useState } from "react";
import { Button } from "../../kit/Button";
import { FilterInput } from "../../kit/FilterInput";
import type { MenuEntry } from "../../kit/menus";
import { SegmentedControl } from "../../kit/SegmentedControl";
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
import { confirmAndDeleteFederation } from "./deleteFederationFlow";
import { linkColumns, setColumns, upstreamColumns } from "./federationColumns";
import { federationKey, fetchFederationData } from "./federationData";
import { LinkInspector, UpstreamInspector, UpstreamSetInspector } from "./FederationInspectors";
import { linkKey, linkMatches, linksOf, parameterKey, setMatches, upstreamMatches, type FederationParameter } from "./federationRows";

type Mode = "upstreams" | "links" | "sets";

const sectionIcon = tabIcon({ kind: "admin", section: "federation" });
const byName = { column: "name", desc: false };
const byStatus = { column: "status", desc: false };

export default function FederationSection({ cid, tab, shown }: AdminSectionProps) {
  const live = useLive(federationKey(cid), () => fetchFederationData(cid), { enabled: shown });
  const [mode, setMode] = useState<Mode>("upstreams");
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const readOnly = isReadOnly(cid);
  const data = live.data ?? null;
  const loaded = live.data !== undefined;
  const missing = loaded && data === null;

  const upstreams = useMemo(() => data?.upstreams ?? [], [data]);
  const links = useMemo(() => data?.links ?? [], [data]);
  const sets = useMemo(() => data?.sets ?? [], [data]);
  const running = links.filter((link) => link.status === "running").length;
  const one = selected.size === 1 ? [...selected][0] : null;

  const switchMode = (next: Mode) => {
    setMode(next);
    setSelected(new Set());
  };
  const edit = (upstream: FederationParameter) => {
    if (isReadOnly(cid)) return;
    openDialog("create-upstream", { connectionId: cid, vhost: upstream.vhost, name: upstream.name, data: { upstream } });
  };
  const removeUpstream = async (upstream: FederationParameter) => {
    if (await confirmAndDeleteFederation(cid, "upstream", upstream)) setSelected(new Set());
  };
  const removeSet = async (set: FederationParameter) => {
    if (await confirmAndDeleteFederation(cid, "upstream set", set)) setSelected(new Set());
  };
  const upstreamMenu = (upstream: FederationParameter): MenuEntry[] => [
    { label: "Edit upstream", disabled: readOnly, onSelect: () => edit(upstream) },
    { separator: true },
    { label: "Delete upstream", danger: true, disabled: readOnly, onSelect: () => void removeUpstream(upstream) },
  ];
  const setMenu = (set: FederationParameter): MenuEntry[] => [
    { label: "Delete upstream set", danger: true, disabled: readOnly, onSelect: () => void removeSet(set) },
  ];

  const toolbar = (
    <ViewToolbar>
      <ViewTitle icon={sectionIcon} name="Federation" kind={data ? `${upstreams.length} upstreams · ${running}/${links.length} links running` : undefined} />
      {data ? (
        <SegmentedControl
          aria-label="What to list"
          value={mode}
          onChange={switchMode}
          options={[
            { value: "upstreams", label: `Upstreams ${upstreams.length}` },
            { value: "links", label: `Links ${links.length}` },
            { value: "sets", label: `Upstream sets ${sets.length}` },
          ]}
        />
      ) : null}
      <FilterInput value={filter} onChange={setFilter} />
      <Spacer />
      <Button
        size="sm"
        variant="secondary"
        disabled={missing}
        {...readOnlyProps(cid)}
        onClick={() => openDialog("create-upstream", { connectionId: cid })}
      >
        New upstream
      </Button>
    </ViewToolbar>
  );

  let inspector = null;
  if (data && one !== null) {
    if (mode === "upstreams") {
      const upstream = upstreams.find((entry) => parameterKey(entry) === one);
      if (upstream)
        inspector = (
          <UpstreamInspector
            key={one}
            cid={cid}
            upstream={upstream}
            links={linksOf(links, upstream)}
            onEdit={() => edit(upstream)}
            onDelete={() => void removeUpstream(upstream)}
          />
        );
    } else if (mode === "links") {
      const link = links.find((entry) => linkKey(entry) === one);
      if (link) inspector = <LinkInspector key={one} link={link} />;
    } else {
      const set = sets.find((entry) => parameterKey(entry) === one);
      if (set) inspector = <UpstreamSetInspector key={one} cid={cid} set={set} onDelete={() => void removeSet(set)} />;
    }
  }
  const filtering = filter.trim() !== "";
  const focus = typeof tab.focus === "string" ? (upstreams.find((entry) => entry.name === tab.focus) ?? null) : null;

  const table = () => {
    if (data === null) return <PluginMissing plugin="federation" extra="rabbitmq_federation rabbitmq_federation_management" />;
    if (mode === "upstreams")
      return (
        <DataTable
          key="upstreams"
          aria-label="Federation upstreams"
          className="h-full"
          rows={upstreams.filter((entry) => upstreamMatches(entry, filter))}
          columns={upstreamColumns}
          rowKey={parameterKey}
          selected={selected}
          onSelectionChange={setSelected}
          onOpen={edit}
          selectFirst
          reveal={focus ? parameterKey(focus) : null}
          menu={upstreamMenu}
          defaultSort={byName}
          empty={filtering ? "No upstreams match." : "No upstreams. Add one to federate exchanges or queues from another broker."}
        />
      );
    if (mode === "links")
      return (
        <DataTable
          key="links"
          aria-label="Federation links"
          className="h-full"
          rows={links.filter((entry) => linkMatches(entry, filter))}
          columns={linkColumns}
          rowKey={linkKey}
          selected={selected}
          onSelectionChange={setSelected}
          selectFirst
          defaultSort={byStatus}
          empty={filtering ? "No links match." : "No links. Links start once a policy federates an exchange or queue to an upstream."}
        />
      );
    return (
      <DataTable
        key="sets"
        aria-label="Federation upstream sets"
        className="h-full"
        rows={sets.filter((entry) => setMatches(entry, filter))}
        columns={setColumns}
        rowKey={parameterKey}
        selected={selected}
        onSelectionChange={setSelected}
        selectFirst
        menu={setMenu}
        defaultSort={byName}
        empty={filtering ? "No upstream sets match." : "No upstream sets."}
      />
    );
  };

  return (
    <AdminSectionLayout toolbar={toolbar} inspector={inspector}>
      <LiveContent hasData={loaded} error={live.error} onRetry={() => void live.refresh()}>
        {table}
      </LiveContent>
    </AdminSectionLayout>
  );
}
