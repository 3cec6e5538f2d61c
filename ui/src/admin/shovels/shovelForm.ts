// The shovel dialog's values and the exact value a save stores. Plain logic.
import { apiPaths } from "../../data/apiPaths";
import { splitUriLines, uriList } from "../shared/text";

export type EndKind = "queue" | "exchange";
export type DeleteAfter = "never" | "queue-length" | "count";

export interface EndForm {
  uris: string;
  kind: EndKind;
  queue: string;
  exchange: string;
  key: string;
}

export interface ShovelForm {
  name: string;
  vhost: string;
  src: EndForm;
  dest: EndForm;
  prefetch: string;
  ackMode: string;
  deleteAfter: DeleteAfter;
  messages: string;
  forwardHeaders: boolean;
}

export const shovelAckModes: readonly string[] = ["on-confirm", "on-publish", "no-ack"];

export const deleteAfterOptions: readonly { value: DeleteAfter; label: string }[] = [
  { value: "never", label: "never" },
  { value: "queue-length", label: "queue-length (what is there now)" },
  { value: "count", label: "after N messages" },
];

const text = (value: unknown) => (typeof value === "string" ? value : "");

function endOf(stored: Record<string, unknown>, end: "src" | "dest"): EndForm {
  const uris = uriList(stored[`${end}-uri`]);
  const exchange = text(stored[`${end}-exchange`]);
  return {
    uris: uris.length === 0 ? "amqp://" : uris.join("\n"),
    kind: exchange !== "" ? "exchange" : "queue",
    queue: text(stored[`${end}-queue`]),
    exchange,
    key: text(stored[`${end}-exchange-key`]) || text(stored[`${end}-routing-key`]),
  };
}

/** The dialog's starting values from a stored value, or a new shovel's. */
export function shovelFormOf(value: Record<string, unknown> | undefined): Omit<ShovelForm, "name" | "vhost"> {
  const stored = value ?? {};
  const prefetch = stored["src-prefetch-count"];
  const deleteAfter = stored["src-delete-after"];
  return {
    src: endOf(stored, "src"),
    dest: endOf(stored, "dest"),
    prefetch: prefetch === undefined || prefetch === null ? "1000" : String(prefetch),
    ackMode: typeof stored["ack-mode"] === "string" ? stored["ack-mode"] : "on-confirm",
    deleteAfter: typeof deleteAfter === "number" ? "count" : deleteAfter === "queue-length" ? "queue-length" : "never",
    messages: typeof deleteAfter === "number" ? String(deleteAfter) : "",
    forwardHeaders: stored["dest-add-forward-headers"] === true,
  };
}

export type ShovelRequest =
  | { ok: true; name: string; vhost: string; path: string; value: Record<string, unknown>; uris: string[] }
  | { ok: false; message: string };

const replacedKeys = ["src-queue", "src-exchange", "src-exchange-key", "dest-queue", "dest-exchange", "dest-exchange-key"];

const uriSetting = (uris: readonly string[]) => (uris.length === 1 ? uris[0] : [...uris]);

/** What a save stores, on top of the stored value so keys the dialog does not show survive; or the first message. */
export function shovelRequest(form: ShovelForm, stored: Record<string, unknown> | undefined): ShovelRequest {
  const name = form.name.trim();
  if (name === "") return { ok: false, message: "Give the shovel a name." };
  if (form.vhost === "") return { ok: false, message: "Choose a virtual host." };
  const srcUris = splitUriLines(form.src.uris);
  const destUris = splitUriLines(form.dest.uris);
  if (srcUris.length === 0 || destUris.length === 0) return { ok: false, message: "Both ends need a URI." };
  const source = (form.src.kind === "queue" ? form.src.queue : form.src.exchange).trim();
  if (source === "") return { ok: false, message: `Name the source ${form.src.kind}.` };
  const destExchange = form.dest.exchange.trim();
  if (form.dest.kind === "exchange" && destExchange === "") return { ok: false, message: "Name the destination exchange, or switch it to a queue." };
  const prefetch = form.prefetch.trim();
  if (!/^\d+$/.test(prefetch)) return { ok: false, message: "Prefetch is a whole number." };
  const messages = form.messages.trim();
  if (form.deleteAfter === "count" && !/^\d+$/.test(messages)) return { ok: false, message: "Delete after needs a whole number of messages." };
  if (form.deleteAfter === "count" && form.ackMode === "no-ack") {
    return { ok: false, message: "The broker refuses no-ack with a numeric delete-after. Use on-confirm or on-publish." };
  }

  const value: Record<string, unknown> = { ...stored };
  for (const key of replacedKeys) delete value[key];
  value["src-protocol"] ??= "amqp091";
  value["dest-protocol"] ??= "amqp091";
  value["src-uri"] = uriSetting(srcUris);
  value["dest-uri"] = uriSetting(destUris);
  if (form.src.kind === "queue") value["src-queue"] = source;
  else {
    value["src-exchange"] = source;
    if (form.src.key.trim() !== "") value["src-exchange-key"] = form.src.key.trim();
  }
  if (form.dest.kind === "queue") {
    if (form.dest.queue.trim() !== "") value["dest-queue"] = form.dest.queue.trim();
  } else {
    value["dest-exchange"] = destExchange;
    if (form.dest.key.trim() !== "") value["dest-exchange-key"] = form.dest.key.trim();
  }
  value["src-prefetch-count"] = Number(prefetch);
  value["ack-mode"] = form.ackMode;
  value["src-delete-after"] = form.deleteAfter === "count" ? Number(messages) : form.deleteAfter;
  value["dest-add-forward-headers"] = form.forwardHeaders;
  return { ok: true, name, vhost: form.vhost, path: apiPaths.parameter("shovel", form.vhost, name), value, uris: [...srcUris, ...destUris] };
}
