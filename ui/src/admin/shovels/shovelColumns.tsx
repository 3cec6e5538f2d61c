import type { Column } from "../../kit/table";
import { ToneLabel } from "../../kit/ToneLabel";
import { shovelStateTone } from "../shared/text";
import { maskUriPasswordsIn } from "../shared/uriMask";
import { endText, protocolText, type ShovelRow } from "./shovelRows";

export function ShovelState({ state }: { state: string }) {
  return <ToneLabel tone={shovelStateTone(state)}>{state}</ToneLabel>;
}

/** A shovel's reason as text, with any URI in it masked. */
export function reasonText(reason: unknown): string {
  return maskUriPasswordsIn(typeof reason === "string" ? reason : JSON.stringify(reason));
}

export const shovelColumns: readonly Column<ShovelRow>[] = [
  { id: "name", header: "name", width: 190, cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "vhost", header: "vhost", width: 110, cell: (row) => <span className="text-fg-3">{row.vhost}</span>, sortValue: (row) => row.vhost },
  { id: "state", header: "state", width: 120, mono: false, cell: (row) => <ShovelState state={row.state} />, sortValue: (row) => row.state },
  { id: "source", header: "source", width: 230, cell: (row) => endText(row, "src"), sortValue: (row) => endText(row, "src") },
  { id: "destination", header: "destination", width: 230, cell: (row) => endText(row, "dest"), sortValue: (row) => endText(row, "dest") },
  { id: "protocol", header: "protocol", width: 100, cell: (row) => protocolText(row) },
  { id: "type", header: "type", width: 80, cell: (row) => row.type, sortValue: (row) => row.type },
  { id: "reason", header: "reason", cell: (row) => (row.status?.reason ? <span className="text-danger">{reasonText(row.status.reason)}</span> : null) },
];
