import { Button } from "../../kit/Button";
import { CodeTag } from "../../kit/CodeTag";
import type { Column } from "../../kit/table";
import { MissingValue, ToneLabel } from "../../kit/ToneLabel";
import { readOnlyTitle } from "../shared/constants";
import { canEnableFlag, deprecatedStateLook, flagTone, type DeprecatedFeature, type FeatureFlag } from "./flagRows";

export function FlagState({ state }: { state: string | undefined }) {
  return <ToneLabel tone={flagTone(state)}>{state ?? "unknown"}</ToneLabel>;
}

const orMissing = (text: string | undefined) => (text ? text : <MissingValue />);

/** The flag table's columns; the last holds "Enable" for the flags that can be enabled. */
export function flagColumns(readOnly: boolean, enable: (flag: FeatureFlag) => void): Column<FeatureFlag>[] {
  return [
    { id: "name", header: "name", width: 270, cell: (flag) => flag.name, sortValue: (flag) => flag.name },
    { id: "state", header: "state", width: 120, mono: false, cell: (flag) => <FlagState state={flag.state} />, sortValue: (flag) => flag.state },
    { id: "stability", header: "stability", width: 110, cell: (flag) => <CodeTag>{flag.stability}</CodeTag>, sortValue: (flag) => flag.stability },
    { id: "description", header: "description", mono: false, cell: (flag) => <span className="text-fg-3">{flag.desc}</span> },
    { id: "provider", header: "provided by", width: 200, cell: (flag) => flag.provided_by, sortValue: (flag) => flag.provided_by },
    {
      id: "enable",
      header: "",
      width: 80,
      mono: false,
      cell: (flag) =>
        canEnableFlag(flag) ? (
          <Button size="sm" disabled={readOnly} title={readOnly ? readOnlyTitle : "Enable on every node; it cannot be undone"} onClick={() => enable(flag)}>
            Enable
          </Button>
        ) : null,
    },
  ];
}

export const deprecatedColumns: readonly Column<DeprecatedFeature>[] = [
  { id: "name", header: "name", width: 270, cell: (feature) => feature.name, sortValue: (feature) => feature.name },
  { id: "phase", header: "phase", width: 190, cell: (feature) => orMissing(feature.deprecation_phase), sortValue: (feature) => feature.deprecation_phase },
  {
    id: "state",
    header: "state",
    width: 120,
    mono: false,
    cell: (feature) => {
      if (!feature.state) return <MissingValue />;
      const { tone, text } = deprecatedStateLook(feature.state);
      return <ToneLabel tone={tone}>{text}</ToneLabel>;
    },
    sortValue: (feature) => feature.state,
  },
  { id: "description", header: "description", mono: false, cell: (feature) => orMissing(feature.desc) },
  { id: "provider", header: "provided by", width: 200, cell: (feature) => orMissing(feature.provided_by), sortValue: (feature) => feature.provided_by },
];
