// What the form reads out of a management API address: the host, whether it uses TLS, the user
// name written into it, and the facts shown under the URL field.
import type { ConnectionSource, TlsOptions } from "../data/profiles";

const urlStart = /^https?:\/\//i;

/** The text starts with "http://" or "https://", in any case, after trimming. */
export function looksLikeUrl(text: string): boolean {
  return urlStart.test(text.trim());
}

/** Percent-decodes as UTF-8; a malformed escape leaves the text as it was. */
export function percentDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** Whether the management API is reached over TLS. */
export function tlsActive(input: { source: ConnectionSource; tls: Pick<TlsOptions, "enabled"> }): boolean {
  if (input.source.kind === "manual") return input.tls.enabled;
  return /^https:/i.test(input.source.uri.trim());
}

const hostOfUri = /^https?:\/\/(?:[^@/]*@)?(\[[^\]]*\]|[^:/?#]*)/i;

/** The management host, or the empty string when the URL has none the form can read. */
export function managementHost(input: { source: ConnectionSource }): string {
  if (input.source.kind === "manual") return input.source.host;
  return hostOfUri.exec(input.source.uri.trim())?.[1] ?? "";
}

/** The user name written before the first "@" of a URL's authority, or null when there is none. */
export function userFromUrl(text: string): string | null {
  const trimmed = text.trim();
  const start = urlStart.exec(trimmed);
  if (!start) return null;
  const rest = trimmed.slice(start[0].length);
  const authorityEnd = rest.search(/[/?#]/);
  const authority = authorityEnd === -1 ? rest : rest.slice(0, authorityEnd);
  const at = authority.indexOf("@");
  if (at === -1) return null;
  const user = authority.slice(0, at).split(":")[0];
  return user === "" ? null : percentDecode(user);
}

export const urlFormatError = "Use http(s)://host:port, the port of the management plugin (15672, or 15671 over TLS).";
export const noHostError = "The URL has no host.";
// The user name fill stops at the first "@" while the URL's user part runs to the last one, so a raw
// "@" inside a user name or password would save a user name cut short.
export const rawAtError = 'Write an "@" in the user name or password as %40.';
// The native side ends the user part at the first "/" or "?", so with a raw one in a password it finds
// no user part at all and saves the URL as written, password included, in the connection file.
export const rawSeparatorError = 'Write a "/" or "?" in the user name or password as %2F or %3F.';

/** An "@" after the first "/" or "?" that follows the scheme: credentials the native side can't take out. */
function atAfterSeparator(trimmed: string): boolean {
  const rest = trimmed.replace(urlStart, "");
  const end = rest.search(/[/?]/);
  return end !== -1 && rest.includes("@", end);
}

export interface UrlFact {
  label: string;
  /** Shown in bold; null for a fact that is only its words. */
  value: string | null;
  /** Said after the value. */
  words?: string;
}

export type ManagementUrlReading = { facts: UrlFact[] } | { error: string };

const urlParts = /^(https?):\/\/([^/?#]*)([^?#]*)/i;
const hostAndPort = /^(\[[^\]]+\]|[^:]*)(?::(\d+))?$/;

/** What the URL field's text says, or null for an empty field. */
export function readManagementUrl(text: string): ManagementUrlReading | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const parts = urlParts.exec(trimmed);
  if (!parts) return { error: urlFormatError };
  const [, scheme, authority, path] = parts;
  const secure = scheme.toLowerCase() === "https";

  const lastAt = authority.lastIndexOf("@");
  if (lastAt !== authority.indexOf("@")) return { error: rawAtError };
  if (atAfterSeparator(trimmed)) return { error: rawSeparatorError };
  const userInfo = lastAt === -1 ? "" : authority.slice(0, lastAt);
  const hostPart = authority.slice(lastAt + 1);

  const hostMatch = hostAndPort.exec(hostPart);
  if (!hostMatch || hostMatch[1] === "") return { error: noHostError };
  const [, host, port] = hostMatch;

  const facts: UrlFact[] = [
    { label: "host", value: percentDecode(host) },
    port !== undefined
      ? { label: "port", value: port }
      : { label: "port", value: secure ? "443" : "80", words: "(the scheme's default)" },
    { label: "TLS", value: secure ? "yes" : "no" },
    { label: "API", value: `${path.replace(/\/+$/, "")}/api` },
  ];
  if (userInfo !== "") {
    const colon = userInfo.indexOf(":");
    const user = colon === -1 ? userInfo : userInfo.slice(0, colon);
    if (user !== "") facts.push({ label: "user", value: percentDecode(user) });
    if (colon !== -1) facts.push({ label: "password", value: null, words: "moves to the keychain" });
  }
  return { facts };
}

/** Why the address can't be saved or tested as it stands, or null. */
export function sourceRefusal(source: ConnectionSource): string | null {
  if (source.kind !== "uri") return null;
  const reading = readManagementUrl(source.uri);
  if (reading === null || !("error" in reading)) return null;
  return reading.error === rawAtError || reading.error === rawSeparatorError ? reading.error : null;
}
