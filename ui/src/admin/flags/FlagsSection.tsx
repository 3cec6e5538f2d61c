// The Feature flags section: the broker's feature flags, enabled from here for good, and its
// deprecated features.
import { useMemo, useState } from "react";
import { Banner } from "../../kit/Banner";
import { formatInt } from "../../kit/format";
import { FilterInput } from "../../kit/FilterInput";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { DataTable } from "../../kit/table";
import { ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { useLive } from "../../data/liveCache";
import { isReadOnly } from "../../shell/dialogs/safety";
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { AdminSectionLayout } from "../shared/AdminSectionLayout";
import { LiveContent } from "../shared/LiveContent";
import { confirmAndEnableFlag } from "./enableFlagFlow";
import { deprecatedColumns, flagColumns } from "./flagColumns";
import { FlagInspector } from "./FlagInspector";
import { deprecatedMatches, flagMatches, type DeprecatedFeature, type FeatureFlag } from "./flagRows";
import { fetchFlagsData, flagsKey } from "./flagsData";

type Mode = "flags" | "deprecated";

const sectionIcon = tabIcon({ kind: "admin", section: "flags" });
const flagKey = (flag: FeatureFlag) => flag.name;
const featureKey = (feature: DeprecatedFeature) => feature.name;
const byName = { column: "name", desc: false };

export default function FlagsSection({ cid, shown }: AdminSectionProps) {
  const live = useLive(flagsKey(cid), () => fetchFlagsData(cid), { enabled: shown });
  const [mode, setMode] = useState<Mode>("flags");
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const readOnly = isReadOnly(cid);
  const enable = (flag: FeatureFlag) => void confirmAndEnableFlag(cid, flag);
  const columns = useMemo(() => flagColumns(readOnly, (flag) => void confirmAndEnableFlag(cid, flag)), [cid, readOnly]);

  const flags = useMemo(() => live.data?.flags ?? [], [live.data]);
  const deprecated = useMemo(() => live.data?.deprecated ?? [], [live.data]);
  const shownFlags = useMemo(() => flags.filter((flag) => flagMatches(flag, filter)), [flags, filter]);
  const shownDeprecated = useMemo(() => deprecated.filter((feature) => deprecatedMatches(feature, filter)), [deprecated, filter]);
  const loaded = live.data !== undefined;
  const inspected = mode === "flags" ? flags.find((flag) => selected.size === 1 && selected.has(flag.name)) : undefined;

  const switchMode = (next: Mode) => {
    setMode(next);
    setSelected(new Set());
  };
  const modeOptions = [
    { value: "flags" as Mode, label: loaded ? `Feature flags ${flags.length}` : "Feature flags" },
    { value: "deprecated" as Mode, label: loaded ? `Deprecated features ${deprecated.length}` : "Deprecated features" },
  ];

  const toolbar = (
    <ViewToolbar>
      <ViewTitle icon={sectionIcon} name="Feature flags" kind={`${formatInt(flags.length)} flags`} />
      <SegmentedControl aria-label="What to list" value={mode} onChange={switchMode} options={modeOptions} />
      <FilterInput value={filter} onChange={setFilter} />
    </ViewToolbar>
  );
  const notice = (
    <Banner tone="info">
      {mode === "flags"
        ? "Enabling a feature flag is irreversible and happens on every node at once."
        : "Deprecated features the broker still permits or has already turned off."}
    </Banner>
  );
  const inspector = inspected ? <FlagInspector key={inspected.name} flag={inspected} readOnly={readOnly} onEnable={() => enable(inspected)} /> : null;
  const filtering = filter.trim() !== "";

  return (
    <AdminSectionLayout toolbar={toolbar} notice={notice} inspector={inspector}>
      <LiveContent hasData={loaded} error={live.error} onRetry={() => void live.refresh()}>
        {() =>
          mode === "flags" ? (
            <DataTable
              key="flags"
              aria-label="Feature flags"
              className="h-full"
              rows={shownFlags}
              columns={columns}
              rowKey={flagKey}
              selected={selected}
              onSelectionChange={setSelected}
              selectFirst
              defaultSort={byName}
              empty={filtering ? "No feature flags match." : "No feature flags."}
            />
          ) : (
            <DataTable
              key="deprecated"
              aria-label="Deprecated features"
              className="h-full"
              rows={shownDeprecated}
              columns={deprecatedColumns}
              rowKey={featureKey}
              defaultSort={byName}
              empty={filtering ? "No deprecated features match." : "This broker lists no deprecated features."}
            />
          )
        }
      </LiveContent>
    </AdminSectionLayout>
  );
}
