// The exchange's bindings in both directions, each table with its own loading and failure.
import { useMemo } from "react";
import { Button } from "../../kit/Button";
import { SectionBar } from "../../kit/SectionBar";
import { ErrorState, LoadingState } from "../../kit/states";
import { DataTable, type Column } from "../../kit/table";
import type { LiveResult } from "../../data/liveCache";
import { openTab } from "../../shell/tabs/openTab";
import { Faint } from "../shared/cells";
import { argumentsText, bindingKey, type BindingRow } from "./exchangeBindings";

type Direction = "out" | "in";

function targetOf(binding: BindingRow, direction: Direction): { kind: "queue" | "exchange"; name: string } {
  if (direction === "in") return { kind: "exchange", name: binding.source };
  return { kind: binding.destination_type === "queue" ? "queue" : "exchange", name: binding.destination };
}

function bindingColumns(
  connectionId: string,
  vhost: string,
  direction: Direction,
  onUnbind: ((binding: BindingRow) => void) | null,
): Column<BindingRow>[] {
  const target: Column<BindingRow> = {
    id: "target",
    header: direction === "out" ? "destination" : "source",
    width: "34%",
    sortValue: (row) => targetOf(row, direction).name,
    cell: (row) => {
      const { kind, name } = targetOf(row, direction);
      if (direction === "in" && name === "") return <Faint>(default)</Faint>;
      return (
        <button
          type="button"
          title={`Open ${kind} ${name}`}
          className="truncate text-accent-text hover:underline"
          onClick={() => openTab(connectionId, { kind, vhost, name })}
        >
          {name}
        </button>
      );
    },
  };
  const columns: Column<BindingRow>[] = [
    target,
    {
      id: "type",
      header: "type",
      width: 80,
      sortValue: (row) => (direction === "out" ? row.destination_type : "exchange"),
      cell: (row) => (direction === "out" ? row.destination_type : "exchange"),
    },
    {
      id: "routing_key",
      header: "routing_key",
      width: "24%",
      sortValue: (row) => row.routing_key,
      cell: (row) => (row.routing_key === "" ? <Faint>""</Faint> : row.routing_key),
    },
    {
      id: "arguments",
      header: "arguments",
      sortValue: (row) => argumentsText(row.arguments) ?? "",
      cell: (row) => argumentsText(row.arguments) ?? <Faint>{"{}"}</Faint>,
    },
  ];
  if (onUnbind) {
    columns.push({
      id: "actions",
      header: "",
      width: 72,
      align: "right",
      mono: false,
      // A link-styled button has no padding of its own, so "Unbind" fits the narrow column whole.
      cell: (row) =>
        row.source === "" ? null : (
          <Button variant="link" size="sm" onClick={() => onUnbind(row)}>
            Unbind
          </Button>
        ),
    });
  }
  return columns;
}

function BindingsHalf({
  title,
  label,
  empty,
  live,
  columns,
}: {
  title: string;
  label: string;
  empty: string;
  live: LiveResult<BindingRow[]>;
  columns: Column<BindingRow>[];
}) {
  const rows = Array.isArray(live.data) ? live.data : null;
  return (
    <section className="flex min-h-0 flex-1 basis-0 flex-col" aria-label={label}>
      <SectionBar>{`${title} (${rows?.length ?? 0})`}</SectionBar>
      {rows === null ? (
        live.error !== null ? (
          <ErrorState error={live.error} onRetry={() => void live.refresh()} />
        ) : (
          <LoadingState />
        )
      ) : (
        <DataTable aria-label={label} className="flex-1" rows={rows} columns={columns} rowKey={bindingKey} empty={empty} />
      )}
    </section>
  );
}

export function BindingsTables({
  connectionId,
  vhost,
  outgoing,
  incoming,
  onUnbind,
}: {
  connectionId: string;
  vhost: string;
  outgoing: LiveResult<BindingRow[]>;
  incoming: LiveResult<BindingRow[]> | null;
  onUnbind: ((binding: BindingRow) => void) | null;
}) {
  const outColumns = useMemo(() => bindingColumns(connectionId, vhost, "out", onUnbind), [connectionId, vhost, onUnbind]);
  const inColumns = useMemo(() => bindingColumns(connectionId, vhost, "in", onUnbind), [connectionId, vhost, onUnbind]);
  const noIncoming: LiveResult<BindingRow[]> = { data: [], error: null, loading: false, updatedAt: 0, refresh: async () => {} };
  return (
    <div data-slot="exchange-bindings" className="flex min-h-0 flex-1 flex-col">
      <BindingsHalf
        title="This exchange → destinations"
        label="Bindings from this exchange"
        empty="No bindings: messages published here are dropped."
        live={outgoing}
        columns={outColumns}
      />
      <BindingsHalf
        title="Sources → this exchange"
        label="Bindings into this exchange"
        empty="No exchange is bound to this one."
        live={incoming ?? noIncoming}
        columns={inColumns}
      />
    </div>
  );
}
