// The Federation section's rows: upstreams, upstream sets and links, with their keys and the texts
// their columns show. Plain logic.
import { matchesFilter, uriList } from "../shared/text";
import { maskUriPassword } from "../shared/uriMask";

/** A runtime parameter: an upstream or an upstream set. */
export interface FederationParameter {
  vhost: string;
  name: string;
  value: Record<string, unknown>;
}

/** A running federation link as the broker lists it. */
export interface FederationLink {
  vhost: string;
  id?: string;
  type?: string;
  upstream?: string;
  exchange?: string;
  queue?: string;
  upstream_exchange?: string;
  upstream_queue?: string;
  node?: string;
  status?: string;
  uri?: string;
  timestamp?: string;
  error?: string;
}

/** The three lists; null when the broker lacks the federation plugin. */
export interface FederationData {
  upstreams: FederationParameter[];
  sets: FederationParameter[];
  links: FederationLink[];
}

export function parameterKey(parameter: Pick<FederationParameter, "vhost" | "name">): string {
  return `${parameter.vhost}\u0000${parameter.name}`;
}

/** A link by its vhost and id; without an id, by its upstream, its object and its node. */
export function linkKey(link: FederationLink): string {
  const id = link.id ?? `${link.upstream ?? ""}/${link.exchange ?? link.queue ?? ""}/${link.node ?? ""}`;
  return `${link.vhost}\u0000${id}`;
}

/** The first URI of an upstream, masked, with "+N" for the others; null when there is none. */
export function upstreamUriText(value: Record<string, unknown>): string | null {
  const uris = uriList(value.uri);
  if (uris.length === 0) return null;
  const first = maskUriPassword(uris[0]);
  return uris.length > 1 ? `${first}  +${uris.length - 1}` : first;
}

/** The upstream names of a set's members, joined; null when the value is not a list. */
export function setUpstreamsText(value: unknown): string | null {
  if (!Array.isArray(value)) return null;
  return value
    .map((member) => (member !== null && typeof member === "object" ? (member as { upstream?: unknown }).upstream : undefined))
    .filter((name): name is string => typeof name === "string" && name !== "")
    .join(", ");
}

/** The federated object of a link: its exchange, else its queue. */
export function linkObject(link: FederationLink): string | undefined {
  return link.exchange ?? link.queue;
}

export function upstreamMatches(upstream: FederationParameter, filter: string): boolean {
  return matchesFilter(filter, [upstream.name, upstream.vhost]);
}

export function linkMatches(link: FederationLink, filter: string): boolean {
  return matchesFilter(filter, [link.upstream, linkObject(link), link.status]);
}

export function setMatches(set: FederationParameter, filter: string): boolean {
  return matchesFilter(filter, [set.name]);
}

/** The links of one upstream in its vhost. */
export function linksOf(links: readonly FederationLink[], upstream: FederationParameter): FederationLink[] {
  return links.filter((link) => link.vhost === upstream.vhost && link.upstream === upstream.name);
}
