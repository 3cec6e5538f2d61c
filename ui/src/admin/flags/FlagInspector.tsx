import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { readOnlyTitle } from "../shared/constants";
import { FlagState } from "./flagColumns";
import { canEnableFlag, type FeatureFlag } from "./flagRows";

/** One feature flag: its state, stability, provider, documentation and description. */
export function FlagInspector({ flag, readOnly, onEnable }: { flag: FeatureFlag; readOnly: boolean; onEnable: () => void }) {
  const facts = [
    { label: "state", value: <FlagState state={flag.state} /> },
    { label: "stability", value: flag.stability ?? "" },
    { label: "provided by", value: flag.provided_by ?? "" },
  ];
  if (flag.doc_url) {
    facts.push({
      label: "Docs",
      value: (
        <a href={flag.doc_url} target="_blank" rel="noreferrer" className="text-accent-text hover:underline">
          {flag.doc_url}
        </a>
      ),
    });
  }
  return (
    <Inspector label="Feature flag" title={flag.name} subtitle="Feature flag">
      <div className="px-3 py-2">
        <FactList rows={facts} />
      </div>
      <SectionBar>Description</SectionBar>
      <p className="px-3 py-2 text-sm text-fg-2">{flag.desc ? flag.desc : "No description."}</p>
      {canEnableFlag(flag) ? (
        <div className="flex flex-col items-start gap-1.5 px-3 py-2">
          <Button variant="primary" size="sm" disabled={readOnly} title={readOnly ? readOnlyTitle : undefined} onClick={onEnable}>
            Enable
          </Button>
          <p className="text-xs text-fg-3">Enabled on every node at once; it cannot be undone.</p>
        </div>
      ) : flag.state === "disabled" ? (
        <p className="px-3 py-2 text-sm text-fg-3">{`A ${flag.stability ?? "unknown"} flag cannot be enabled from here.`}</p>
      ) : null}
    </Inspector>
  );
}
