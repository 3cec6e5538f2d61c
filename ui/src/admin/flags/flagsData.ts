// The Feature flags section's live entry: the flags and the deprecated features.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import type { DeprecatedFeature, FeatureFlag } from "./flagRows";

export interface FlagsData {
  flags: FeatureFlag[];
  deprecated: DeprecatedFeature[];
}

export function flagsKey(connectionId: string): string {
  return `${connectionId}:admin:flags`;
}

/** Both lists; a broker without deprecated features (or refusing to list them) has none. */
export async function fetchFlagsData(connectionId: string): Promise<FlagsData> {
  const api = brokerApi(connectionId);
  const [flags, deprecated] = await Promise.all([
    api.get<FeatureFlag[]>(apiPaths.featureFlags),
    api.get<DeprecatedFeature[]>(apiPaths.deprecatedFeatures).catch(() => []),
  ]);
  return { flags: flags ?? [], deprecated: Array.isArray(deprecated) ? deprecated : [] };
}
