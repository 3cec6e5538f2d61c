// Feature flags and deprecated features as the broker lists them, and the question before enabling one.
import type { Tone } from "../../kit/tone";
import type { DestructiveAction } from "../../shell/dialogs/confirmRequest";

export interface FeatureFlag {
  name: string;
  desc?: string;
  doc_url?: string;
  state?: string;
  stability?: string;
  provided_by?: string;
}

export interface DeprecatedFeature {
  name: string;
  desc?: string;
  deprecation_phase?: string;
  state?: string;
  provided_by?: string;
}

export function flagTone(state: string | undefined): Tone {
  if (state === "enabled") return "ok";
  if (state === "disabled") return "idle";
  return "warn";
}

/** Whether a flag can be enabled from here: disabled, and not one the broker requires. */
export function canEnableFlag(flag: Pick<FeatureFlag, "state" | "stability">): boolean {
  return flag.state === "disabled" && flag.stability !== "required";
}

/** Whether a flag stays under the filter: its name, description or provider holds the text. */
export function flagMatches(flag: FeatureFlag, filter: string): boolean {
  const needle = filter.trim().toLowerCase();
  return [flag.name, flag.desc, flag.provided_by].some((value) => (value ?? "").toLowerCase().includes(needle));
}

export function deprecatedMatches(feature: DeprecatedFeature, filter: string): boolean {
  return feature.name.toLowerCase().includes(filter.trim().toLowerCase());
}

/** A deprecated feature's state as shown: its first "_" as a blank, warn while still permitted. */
export function deprecatedStateLook(state: string): { tone: Tone; text: string } {
  return { tone: state === "permitted" ? "warn" : "idle", text: state.replace("_", " ") };
}

/** The question before a flag is enabled, for good, on every node. */
export function enableFlagQuestion(flag: Pick<FeatureFlag, "name" | "stability">): DestructiveAction {
  const experimental = flag.stability === "experimental" ? "Experimental: it may change or be removed in later versions. " : "";
  return {
    title: `Enable feature flag ${flag.name}`,
    guard: flag.name,
    confirmLabel: "Enable",
    message: `${experimental}It is enabled on every node of the cluster at once and cannot be undone. Nodes that don't support it can no longer join the cluster.`,
  };
}
