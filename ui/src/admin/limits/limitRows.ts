// The Limits section's rows, its paths and the new-limit form's rules. Plain logic.
import { apiPaths } from "../../data/apiPaths";
import type { LimitEntry } from "../users/userRows";

export type LimitScope = "vhost" | "user";

export interface LimitRow {
  scope: LimitScope;
  /** The vhost's or the user's name. */
  target: string;
  limit: string;
  value: number;
}

/** The limits each scope offers, in the order the form lists them. */
export const scopeLimits: Readonly<Record<LimitScope, readonly string[]>> = {
  vhost: ["max-connections", "max-queues"],
  user: ["max-connections", "max-channels"],
};

/** Vhost limits first, then user limits, each in the broker's order. */
export function buildLimitRows(vhostLimits: readonly LimitEntry[], userLimits: readonly LimitEntry[]): LimitRow[] {
  const rows = (scope: LimitScope, entries: readonly LimitEntry[]) =>
    entries.flatMap((entry) =>
      Object.entries(entry.value ?? {}).map(([limit, value]) => ({ scope, target: (scope === "vhost" ? entry.vhost : entry.user) ?? "", limit, value })),
    );
  return [...rows("vhost", vhostLimits), ...rows("user", userLimits)];
}

export function limitRowKey(row: Pick<LimitRow, "scope" | "target" | "limit">): string {
  return [row.scope, row.target, row.limit].join("\u0000");
}

/** The path of one limit; the limit's name goes in as it is. */
export function limitPath(scope: LimitScope, target: string, limit: string): string {
  return scope === "vhost" ? apiPaths.vhostLimit(target, limit) : apiPaths.userLimit(target, limit);
}

/** Whether a row stays under the filter: its target, limit name or scope holds the text. */
export function limitMatches(row: LimitRow, filter: string): boolean {
  const needle = filter.trim().toLowerCase();
  return [row.target, row.limit, row.scope].some((value) => value.toLowerCase().includes(needle));
}

export interface NewLimitForm {
  scope: LimitScope;
  target: string;
  limit: string;
  maximum: string;
}

export const newLimitStart: NewLimitForm = { scope: "vhost", target: "", limit: "max-connections", maximum: "" };

/** The form after choosing a scope: no target, and "max-connections" unless the chosen limit is offered. */
export function withScope(form: NewLimitForm, scope: LimitScope): NewLimitForm {
  if (scope === form.scope) return form;
  const limit = scopeLimits[scope].includes(form.limit) ? form.limit : "max-connections";
  return { ...form, scope, target: "", limit };
}
