// The columns of the messages table: a stream's offsets, the dead-letter history when there is one.
import type { ReactNode } from "react";
import { formatBytes, formatDateTime, formatInt } from "../kit/format";
import type { Column } from "../kit/table";
import { MissingValue } from "../kit/ToneLabel";
import { secondsToMs, type MessageRow } from "./messageRow";
import { messagePreview } from "./messagePreview";
import { deathCount, firstDeath } from "./messagesRules";

/** A column header with the value's type beside it. */
function hinted(name: string, hint: string): ReactNode {
  return (
    <>
      {name} <span className="font-normal text-fg-3">{hint}</span>
    </>
  );
}

const textOrMissing = (value: unknown): ReactNode => (typeof value === "string" && value !== "" ? value : <MissingValue />);
const timestampOf = (row: MessageRow): number => (typeof row.props.timestamp === "number" ? row.props.timestamp : 0);

export function messageColumns(stream: boolean, deadLetters: boolean): Column<MessageRow>[] {
  const columns: Column<MessageRow>[] = [];
  if (stream) {
    columns.push({
      id: "offset",
      header: "offset",
      width: 80,
      align: "right",
      cell: (row) => formatInt(row.msg.offset),
      sortValue: (row) => (typeof row.msg.offset === "number" ? row.msg.offset : 0),
    });
  }
  columns.push(
    { id: "message_id", header: hinted("message_id", "str"), width: 170, cell: (row) => textOrMissing(row.props.message_id) },
    { id: "routing_key", header: hinted("routing_key", "str"), width: 170, cell: (row) => String(row.msg.routing_key ?? "") },
  );
  if (deadLetters) {
    columns.push(
      {
        id: "x-first-death",
        header: hinted("x-first-death", "queue · reason"),
        title: "Queue and reason of the first death",
        width: 230,
        cell: (row) => {
          const death = firstDeath(row);
          return death ? `${death.queue} · ${death.reason}` : <MissingValue />;
        },
        sortValue: (row) => firstDeath(row)?.queue,
      },
      {
        id: "deaths",
        header: "deaths",
        width: 64,
        align: "right",
        cell: (row) => {
          const count = deathCount(row);
          return count === 0 ? <MissingValue /> : formatInt(count);
        },
      },
    );
  } else {
    columns.push(
      {
        id: "exchange",
        header: hinted("exchange", "str"),
        width: 150,
        cell: (row) => (row.msg.exchange === "" ? <span className="text-fg-3">(default)</span> : String(row.msg.exchange ?? "")),
      },
      { id: "redelivered", header: hinted("redelivered", "bool"), width: 100, cell: (row) => String(row.msg.redelivered === true) },
    );
  }
  columns.push(
    { id: "app_id", header: "app_id", width: 130, cell: (row) => textOrMissing(row.props.app_id) },
    {
      id: "timestamp",
      header: hinted("timestamp", "time"),
      width: 160,
      cell: (row) => formatDateTime(secondsToMs(row.props.timestamp)),
      sortValue: timestampOf,
    },
    { id: "size", header: "size", width: 80, align: "right", cell: (row) => formatBytes(row.msg.payload_bytes) },
    { id: "preview", header: "preview", width: 360, cell: messagePreview },
  );
  return columns;
}
