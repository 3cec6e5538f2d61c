// Which colour marks a connection, its initials, and the environment choices shown beside it.
import type { ConnectionSummary, Environment } from "../data/profiles";

/** The colours a profile can be given, in the order the colour picker shows them. */
export const swatches = [
  "#4FA25A",
  "#3574F0",
  "#C9912C",
  "#D6453D",
  "#B4448F",
  "#1E9AA6",
  "#7B61D1",
  "#6E7380",
] as const;

/** The colour of things that belong to no connection. */
export const neutralColor = "#6E7380";

export const environmentOptions: readonly { id: Environment; label: string }[] = [
  { id: "production", label: "Production" },
  { id: "staging", label: "Staging" },
  { id: "development", label: "Development" },
  { id: "test", label: "Test" },
];

// Java's String.hashCode: stable across runs, so a profile keeps its automatic colour.
function hashId(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i += 1) {
    h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  }
  return Math.abs(h);
}

/** The stored colour when one is set, else a swatch chosen by the id. */
export function connectionColor(id: string, color?: string | null): string {
  if (color) return color;
  return swatches[hashId(id) % swatches.length];
}

/** The colour of a connection as the profile list has it; `neutralColor` for no connection. */
export function colorOfConnection(
  connectionId: string | null | undefined,
  profiles: readonly Pick<ConnectionSummary, "id" | "color">[],
): string {
  if (connectionId == null) return neutralColor;
  const profile = profiles.find((entry) => entry.id === connectionId);
  return connectionColor(connectionId, profile?.color ?? null);
}

/** Up to two letters for a badge: "prod-eu.west" gives "PE", "x" gives "X", a blank name "?". */
export function initials(name: string): string {
  const parts = name.trim().split(/[\s._-]+/).filter((part) => part !== "");
  if (parts.length === 0) return "?";
  // Whole characters, so a name starting with an emoji keeps it intact.
  if (parts.length === 1) return Array.from(parts[0]).slice(0, 2).join("").toUpperCase();
  return (Array.from(parts[0])[0] + Array.from(parts[1])[0]).toUpperCase();
}
