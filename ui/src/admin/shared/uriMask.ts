// Keeping the passwords inside URIs off the screen. Plain logic.

// A scheme and "//", then the authority up to the first "/", "?" or "#".
const authorityPattern = /^([a-z][a-z0-9+.-]*:\/\/)([^/?#]*)/i;

/**
 * The URI with the password of its user-info replaced by "***"; a URI without a password (no
 * user-info, or a user without ":") comes back unchanged. The user-info ends at the authority's last
 * "@", so a password holding an unencoded "@" is masked whole rather than in part.
 */
export function maskUriPassword(uri: string): string {
  const match = authorityPattern.exec(uri);
  if (!match) return uri;
  const [, scheme, authority] = match;
  const at = authority.lastIndexOf("@");
  if (at < 0) return uri;
  const userInfo = authority.slice(0, at);
  const colon = userInfo.indexOf(":");
  if (colon < 0) return uri;
  const masked = `${userInfo.slice(0, colon)}:***${authority.slice(at)}`;
  return scheme + masked + uri.slice(scheme.length + authority.length);
}

/** A copy of a JSON value in which every string under a key ending in "uri" (any case) is masked. */
export function maskUris(value: unknown, key = ""): unknown {
  if (typeof value === "string") return key.toLowerCase().endsWith("uri") ? maskUriPassword(value) : value;
  if (Array.isArray(value)) return value.map((element) => maskUris(element, key));
  if (value !== null && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([entryKey, entry]) => [entryKey, maskUris(entry, entryKey)]));
  }
  return value;
}

// A URI inside a text: a scheme and "//", then everything up to a blank, a quote or an angle bracket.
const uriInTextPattern = /[a-z][a-z0-9+.-]*:\/\/[^\s"'`<>]*/gi;

/**
 * A text (a refusal, a log line) with the password of every URI in it masked. A URI the caller knows
 * the text may quote (one the user typed, which may not even parse) is masked wherever it appears
 * whole, blanks and all; every other URI-shaped run of the text is masked as `maskUriPassword` does.
 */
export function maskUriPasswordsIn(text: string, knownUris: readonly string[] = []): string {
  let masked = text;
  for (const uri of [...knownUris].sort((a, b) => b.length - a.length)) {
    const safe = maskUriPassword(uri);
    if (safe !== uri) masked = masked.split(uri).join(safe);
  }
  return masked.replace(uriInTextPattern, (uri) => maskUriPassword(uri));
}
