// What the exchanges list derives from the broker's exchange records: system exchanges, the query
// that leaves them out, the chips and the count strip. Plain logic, no React.
import { filterQuery, type QueryParams } from "../../data/query";
import type { FeatureChip } from "./queueRows";

/** An exchange as the list asks for it. */
export interface ExchangeRow {
  name: string;
  vhost: string;
  type?: string;
  durable?: boolean;
  auto_delete?: boolean;
  internal?: boolean;
  policy?: string | null;
  arguments?: Record<string, unknown>;
  message_stats?: {
    publish_in_details?: { rate?: number };
    publish_out_details?: { rate?: number };
  };
}

/** The default exchange (the empty name) and every "amq." exchange. */
export const isSystemExchange = (name: string) => name === "" || name.startsWith("amq.");

/** How a list shows an exchange's name. */
export const exchangeListName = (name: string) => (name === "" ? "(AMQP default)" : name);

/** Asks the server to leave out the "amq." exchanges and the default exchange. */
export const withoutSystemExchanges: QueryParams = { name: "^(?!amq\\.).+", use_regex: true };

/** The name filter of the list: without system exchanges and filter text, the pattern that leaves them out. */
export function exchangeFilter(text: string, showSystem: boolean): QueryParams {
  if (!showSystem && text.trim() === "") return withoutSystemExchanges;
  return filterQuery(text);
}

/** The page's rows as shown: with the switch off, system exchanges the filter let through go too. */
export function shownExchanges<T extends Pick<ExchangeRow, "name">>(rows: readonly T[], showSystem: boolean): readonly T[] {
  if (showSystem || !rows.some((row) => isSystemExchange(row.name))) return rows;
  return rows.filter((row) => !isSystemExchange(row.name));
}

/** The count strip's figure: the shown rows when the switch is on or rows were removed here, else the server's count. */
export function exchangeCount(options: { showSystem: boolean; pageRows: number; shown: number; filtered: number }): number {
  const { showSystem, pageRows, shown, filtered } = options;
  return showSystem || shown < pageRows ? shown : filtered;
}

export function exchangeFeatureChips(exchange: Pick<ExchangeRow, "durable" | "auto_delete" | "internal">): FeatureChip[] {
  const chips: FeatureChip[] = [];
  if (exchange.durable) chips.push({ text: "D", title: "durable" });
  if (exchange.auto_delete) chips.push({ text: "AD", title: "auto-delete" });
  if (exchange.internal) chips.push({ text: "Int", title: "internal: only other exchanges publish to it" });
  return chips;
}

/** A row's key: its virtual host and name joined by NUL. */
export const exchangeKey = (exchange: Pick<ExchangeRow, "vhost" | "name">) => `${exchange.vhost}\u0000${exchange.name}`;
