import { formatInt, shortNodeName } from "../../kit/format";
import type { Column } from "../../kit/table";
import { MissingValue, ToneLabel } from "../../kit/ToneLabel";
import { shovelStateTone } from "../shared/text";
import { maskUriPassword, maskUriPasswordsIn } from "../shared/uriMask";
import { linkObject, setUpstreamsText, upstreamUriText, type FederationLink, type FederationParameter } from "./federationRows";

const orMissing = (text: string | null | undefined) => (text === null || text === undefined ? <MissingValue /> : text);
const number = (value: unknown) => (typeof value === "number" ? value : undefined);

export const upstreamColumns: readonly Column<FederationParameter>[] = [
  { id: "name", header: "name", width: 190, cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "vhost", header: "vhost", width: 120, cell: (row) => <span className="text-fg-3">{row.vhost}</span>, sortValue: (row) => row.vhost },
  { id: "uri", header: "uri", cell: (row) => orMissing(upstreamUriText(row.value)), sortValue: (row) => upstreamUriText(row.value) },
  {
    id: "ackMode",
    header: "ack mode",
    width: 100,
    cell: (row) => String(row.value["ack-mode"] ?? "on-confirm"),
    sortValue: (row) => String(row.value["ack-mode"] ?? "on-confirm"),
  },
  ...(["prefetch-count", "max-hops", "expires"] as const).map(
    (key): Column<FederationParameter> => ({
      id: key,
      header: key === "prefetch-count" ? "prefetch" : key === "max-hops" ? "max hops" : "expires",
      width: key === "expires" ? 90 : 80,
      align: "right",
      cell: (row) => formatInt(number(row.value[key])),
      sortValue: (row) => number(row.value[key]),
    }),
  ),
  {
    id: "trust",
    header: "trust user-id",
    width: 100,
    cell: (row) => (row.value["trust-user-id"] ? "yes" : "no"),
    sortValue: (row) => Boolean(row.value["trust-user-id"]),
  },
];

/** A link's error as text, with any URI in it masked. */
export function linkErrorText(error: unknown): string {
  return maskUriPasswordsIn(typeof error === "string" ? error : JSON.stringify(error));
}

export function LinkStatus({ status }: { status: string | undefined }) {
  return <ToneLabel tone={shovelStateTone(status)}>{status ?? "–"}</ToneLabel>;
}

export const linkColumns: readonly Column<FederationLink>[] = [
  { id: "status", header: "status", width: 110, mono: false, cell: (row) => <LinkStatus status={row.status} />, sortValue: (row) => row.status },
  { id: "type", header: "type", width: 80, cell: (row) => row.type ?? "", sortValue: (row) => row.type },
  { id: "vhost", header: "vhost", width: 110, cell: (row) => <span className="text-fg-3">{row.vhost}</span>, sortValue: (row) => row.vhost },
  { id: "upstream", header: "upstream", width: 160, cell: (row) => row.upstream ?? "", sortValue: (row) => row.upstream },
  { id: "federated", header: "federated", width: 190, cell: (row) => orMissing(linkObject(row)), sortValue: (row) => linkObject(row) },
  { id: "upstreamObject", header: "upstream object", width: 190, cell: (row) => orMissing(row.upstream_exchange ?? row.upstream_queue) },
  { id: "node", header: "node", width: 100, cell: (row) => (row.node ? shortNodeName(row.node) : <MissingValue />), sortValue: (row) => row.node },
  { id: "uri", header: "uri", width: 230, cell: (row) => orMissing(row.uri === undefined ? undefined : maskUriPassword(row.uri)) },
  { id: "since", header: "since", width: 150, cell: (row) => orMissing(row.timestamp), sortValue: (row) => row.timestamp },
  { id: "error", header: "error", cell: (row) => (row.error ? <span className="text-danger">{linkErrorText(row.error)}</span> : null) },
];

export const setColumns: readonly Column<FederationParameter>[] = [
  { id: "name", header: "name", width: 190, cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "vhost", header: "vhost", width: 120, cell: (row) => <span className="text-fg-3">{row.vhost}</span>, sortValue: (row) => row.vhost },
  { id: "upstreams", header: "upstreams", cell: (row) => orMissing(setUpstreamsText(row.value)) },
];
