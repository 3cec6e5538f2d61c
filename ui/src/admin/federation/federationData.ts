// The Federation section's live entry: upstreams, upstream sets and links at once, or null when the
// broker answers that the federation plugin's paths are not there.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { isNotFoundError } from "../shared/text";
import type { FederationData, FederationLink, FederationParameter } from "./federationRows";

export function federationKey(connectionId: string): string {
  return `${connectionId}:admin:federation`;
}

const list = <T>(value: T[] | null): T[] => (Array.isArray(value) ? value : []);

export async function fetchFederationData(connectionId: string): Promise<FederationData | null> {
  const api = brokerApi(connectionId);
  try {
    const [upstreams, sets, links] = await Promise.all([
      api.get<FederationParameter[]>(apiPaths.parameters("federation-upstream")),
      api.get<FederationParameter[]>(apiPaths.parameters("federation-upstream-set")),
      api.get<FederationLink[]>(apiPaths.federationLinks()),
    ]);
    return { upstreams: list(upstreams), sets: list(sets), links: list(links) };
  } catch (error) {
    if (isNotFoundError(errorText(error))) return null;
    throw error;
  }
}
