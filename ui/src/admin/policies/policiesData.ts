// The Policies section's live entries: both kinds of policy, and the queues and exchanges of a vhost
// that the inspector previews a pattern against.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { withQuery } from "../../data/query";
import type { PreviewQueue } from "../shared/policyKeys";
import { matchesFilter } from "../shared/text";

/** A policy as the broker lists it. */
export interface BrokerPolicy {
  vhost: string;
  name: string;
  pattern: string;
  "apply-to": string;
  definition: Record<string, unknown>;
  priority: number;
}

export interface PoliciesData {
  user: BrokerPolicy[];
  operator: BrokerPolicy[];
}

export function policiesKey(connectionId: string): string {
  return `${connectionId}:admin:policies`;
}

/** Both lists at once; a failed operator list counts as empty. */
export async function fetchPoliciesData(connectionId: string): Promise<PoliciesData> {
  const api = brokerApi(connectionId);
  const [user, operator] = await Promise.all([
    api.get<BrokerPolicy[]>(apiPaths.policies()),
    api.get<BrokerPolicy[]>(apiPaths.operatorPolicies()).catch(() => []),
  ]);
  return { user: Array.isArray(user) ? user : [], operator: Array.isArray(operator) ? operator : [] };
}

/** A policy's row key: vhost and name joined by NUL. */
export function policyKey(policy: Pick<BrokerPolicy, "vhost" | "name">): string {
  return `${policy.vhost}\u0000${policy.name}`;
}

/** The row of the policy a tab's focus names: the first of that name. */
export function focusedPolicyKey(policies: readonly BrokerPolicy[], focus: unknown): string | null {
  if (typeof focus !== "string") return null;
  const found = policies.find((policy) => policy.name === focus);
  return found ? policyKey(found) : null;
}

export function policyMatchesFilter(policy: BrokerPolicy, filter: string): boolean {
  return matchesFilter(filter, [policy.name, policy.vhost, policy.pattern]);
}

/** What the preview tests a pattern against; `partial` when either list had more than one page. */
export interface PreviewData {
  queues: PreviewQueue[];
  exchanges: { name: string }[];
  partial: boolean;
}

/** How many queues and how many exchanges the preview reads at most. */
export const previewPageSize = 500;

export function previewKey(connectionId: string, vhost: string): string {
  return `${connectionId}:admin:policy-match:${vhost}`;
}

interface Page<T> {
  items?: T[];
  page_count?: number;
}

export async function fetchPreviewData(connectionId: string, vhost: string): Promise<PreviewData> {
  const api = brokerApi(connectionId);
  const [queues, exchanges] = await Promise.all([
    api.get<Page<PreviewQueue>>(withQuery(apiPaths.queues(vhost), { columns: "name,type", page: 1, page_size: previewPageSize })),
    api.get<Page<{ name: string }>>(withQuery(apiPaths.exchanges(vhost), { columns: "name", page: 1, page_size: previewPageSize })),
  ]);
  return {
    queues: queues?.items ?? [],
    exchanges: exchanges?.items ?? [],
    partial: (queues?.page_count ?? 0) > 1 || (exchanges?.page_count ?? 0) > 1,
  };
}
