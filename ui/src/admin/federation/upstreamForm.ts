// The upstream dialog's values and the exact value a save stores. Plain logic.
import { apiPaths } from "../../data/apiPaths";
import { splitUriLines, uriList } from "../shared/text";

export const ackModes: readonly { value: string; label: string }[] = [
  { value: "on-confirm", label: "on-confirm (safest)" },
  { value: "on-publish", label: "on-publish" },
  { value: "no-ack", label: "no-ack (fastest)" },
];

/** The numeric settings, in the order the dialog shows them. */
export const numericSettings: readonly { key: string; label: string; help: string }[] = [
  { key: "prefetch-count", label: "Prefetch count", help: "Messages in flight (default 1000)." },
  { key: "reconnect-delay", label: "Reconnect delay (s)", help: "Wait before reconnecting (default 5)." },
  { key: "max-hops", label: "Max hops", help: "How far a message may travel (default 1)." },
  { key: "expires", label: "Expires (ms)", help: "Delete the upstream queue after this idle time." },
  { key: "message-ttl", label: "Message TTL (ms)", help: "TTL of messages in the upstream queue." },
];

export const exampleUri = "amqps://user:password@dc-west.example.com:5671/vhost";

export interface UpstreamForm {
  name: string;
  vhost: string;
  uris: string;
  ackMode: string;
  trustUserId: boolean;
  /** By the numeric setting's key. */
  numbers: Record<string, string>;
  exchange: string;
  queue: string;
}

const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));

/** The dialog's starting values from a stored value, or a new upstream's. */
export function upstreamFormOf(value: Record<string, unknown> | undefined): Omit<UpstreamForm, "name" | "vhost"> {
  const stored = value ?? {};
  return {
    uris: uriList(stored.uri).join("\n"),
    ackMode: typeof stored["ack-mode"] === "string" ? stored["ack-mode"] : "on-confirm",
    trustUserId: stored["trust-user-id"] === true,
    numbers: Object.fromEntries(numericSettings.map((setting) => [setting.key, text(stored[setting.key])])),
    exchange: text(stored.exchange),
    queue: text(stored.queue),
  };
}

export type UpstreamRequest =
  | { ok: true; name: string; vhost: string; path: string; value: Record<string, unknown>; uris: string[] }
  | { ok: false; message: string };

/** One URI as a string, several as a list. */
export function uriSetting(uris: readonly string[]): string | string[] {
  return uris.length === 1 ? uris[0] : [...uris];
}

/** What a save stores, on top of the stored value so keys the dialog does not show survive; or the first message. */
export function upstreamRequest(form: UpstreamForm, stored: Record<string, unknown> | undefined): UpstreamRequest {
  const name = form.name.trim();
  if (name === "") return { ok: false, message: "Give the upstream a name." };
  if (form.vhost === "") return { ok: false, message: "Choose a virtual host." };
  const uris = splitUriLines(form.uris);
  if (uris.length === 0) return { ok: false, message: `Give at least one URI, e.g. ${exampleUri}.` };
  const value: Record<string, unknown> = { ...stored, uri: uriSetting(uris), "ack-mode": form.ackMode, "trust-user-id": form.trustUserId };
  for (const setting of numericSettings) {
    const typed = (form.numbers[setting.key] ?? "").trim();
    if (typed === "") delete value[setting.key];
    else if (/^\d+$/.test(typed)) value[setting.key] = Number(typed);
    else return { ok: false, message: `${setting.label} is a whole number.` };
  }
  for (const key of ["exchange", "queue"] as const) {
    const typed = form[key].trim();
    if (typed === "") delete value[key];
    else value[key] = typed;
  }
  return { ok: true, name, vhost: form.vhost, path: apiPaths.parameter("federation-upstream", form.vhost, name), value, uris };
}
