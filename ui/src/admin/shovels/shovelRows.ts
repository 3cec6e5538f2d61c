// The Shovels section's rows: the broker's running shovels merged with the stored dynamic
// definitions, and the texts their columns show. Plain logic.
import { matchesFilter } from "../shared/text";

/** A shovel's status as the broker lists it. */
export interface ShovelStatus {
  name: string;
  vhost?: string;
  type?: string;
  state?: string;
  node?: string;
  timestamp?: string;
  reason?: string;
  src_uri?: string;
  dest_uri?: string;
  src_protocol?: string;
  dest_protocol?: string;
  src_queue?: string;
  dest_queue?: string;
  src_exchange?: string;
  dest_exchange?: string;
  src_exchange_key?: string;
  dest_exchange_key?: string;
}

/** A stored dynamic shovel: a runtime parameter of the "shovel" component. */
export interface ShovelDefinition {
  vhost: string;
  name: string;
  value: Record<string, unknown>;
}

export interface ShovelRow {
  key: string;
  name: string;
  vhost: string;
  state: string;
  type: string;
  status?: ShovelStatus;
  def?: ShovelDefinition;
}

export interface ShovelsData {
  statuses: ShovelStatus[];
  definitions: ShovelDefinition[];
}

export function shovelKey(vhost: string, name: string): string {
  return `${vhost}\u0000${name}`;
}

/** One row per status in the broker's order, with its definition; then the definitions that are not running. */
export function mergeShovels({ statuses, definitions }: ShovelsData): ShovelRow[] {
  const byKey = new Map(definitions.map((def) => [shovelKey(def.vhost, def.name), def]));
  const seen = new Set<string>();
  const rows: ShovelRow[] = statuses.map((status) => {
    const vhost = status.vhost ?? "";
    const key = shovelKey(vhost, status.name);
    seen.add(key);
    return { key, name: status.name, vhost, state: status.state ?? "", type: status.type ?? "", status, def: byKey.get(key) };
  });
  for (const def of definitions) {
    const key = shovelKey(def.vhost, def.name);
    if (!seen.has(key)) rows.push({ key, name: def.name, vhost: def.vhost, state: "not running", type: "dynamic", def });
  }
  return rows;
}

type End = "src" | "dest";

const textOf = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

/** An end of a shovel: "queue {}", else "exchange {}", from the status first and then the definition; else "–". */
export function endText(row: Pick<ShovelRow, "status" | "def">, end: End): string {
  const value = row.def?.value ?? {};
  const queue = textOf(row.status?.[`${end}_queue`]) ?? textOf(value[`${end}-queue`]);
  if (queue !== undefined) return `queue ${queue}`;
  const exchange = textOf(row.status?.[`${end}_exchange`]) ?? textOf(value[`${end}-exchange`]);
  if (exchange !== undefined) return `exchange ${exchange}`;
  return "–";
}

function protocolOf(row: Pick<ShovelRow, "status" | "def">, end: End): string {
  return textOf(row.status?.[`${end}_protocol`]) ?? textOf(row.def?.value[`${end}-protocol`]) ?? "amqp091";
}

/** The protocol, or "source → destination" when the ends speak different ones. */
export function protocolText(row: Pick<ShovelRow, "status" | "def">): string {
  const source = protocolOf(row, "src");
  const destination = protocolOf(row, "dest");
  return source === destination ? source : `${source} → ${destination}`;
}

export function shovelMatches(row: ShovelRow, filter: string): boolean {
  return matchesFilter(filter, [row.name, row.vhost, row.state]);
}
