// The queue's bindings, polled on their own, with Unbind and Add binding.
import { Link2 } from "lucide-react";
import { useMemo } from "react";
import { toast } from "sonner";
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { errorText } from "../data/errorText";
import { invalidateQueueKeys } from "../data/invalidateQueueKeys";
import { invalidateLive, useLive } from "../data/liveCache";
import { Button } from "../kit/Button";
import { EmptyState, ErrorState, LoadingState } from "../kit/states";
import { DataTable, type Column } from "../kit/table";
import { MissingValue } from "../kit/ToneLabel";
import { openDialog } from "../shell/dialogs/dialogStore";
import { confirmDestructive, isReadOnly } from "../shell/dialogs/safety";
import { openTab } from "../shell/tabs/openTab";
import { useConnectionFlags } from "./useConnectionFlags";

export interface BindingsPanelProps {
  connectionId: string;
  vhost: string;
  name: string;
  shown: boolean;
}

/** One binding as the management API lists it. */
export interface QueueBinding {
  source: string;
  destination: string;
  destination_type: string;
  routing_key: string;
  arguments?: Record<string, unknown>;
  properties_key: string;
}

const readOnlyTitle = "This connection is read-only";
const bindingKey = (binding: QueueBinding) => `${binding.source}\u0000${binding.properties_key}`;

/** Removes a binding after asking; the properties key goes to the path exactly as the API listed it. */
export async function unbind(connectionId: string, vhost: string, queue: string, binding: QueueBinding): Promise<void> {
  const confirmed = await confirmDestructive(connectionId, {
    title: "Remove this binding?",
    message: `${binding.source} stops routing "${binding.routing_key}" to ${queue}. Messages already in the queue stay.`,
    confirmLabel: "Unbind",
  });
  // Checked again after the question: the profile may have turned read-only meanwhile.
  if (!confirmed || isReadOnly(connectionId)) return;
  try {
    await brokerApi(connectionId).del(apiPaths.binding(vhost, binding.source, "queue", queue, binding.properties_key));
  } catch (error) {
    toast.error("Unbind failed", { description: errorText(error) });
    return;
  }
  toast.success("Binding removed", { description: `${binding.source} → ${queue}` });
  invalidateQueueKeys(connectionId);
  invalidateLive(`${connectionId}:exchange`);
}

function bindingColumns(connectionId: string, vhost: string, queue: string, readOnly: boolean): Column<QueueBinding>[] {
  return [
    {
      id: "source",
      header: "source",
      width: 260,
      sortValue: (row) => row.source,
      cell: (row) =>
        row.source === "" ? (
          <span className="text-fg-3">(AMQP default)</span>
        ) : (
          <button
            type="button"
            title="Open the exchange"
            className="cursor-pointer text-accent-text hover:underline"
            onClick={() => openTab(connectionId, { kind: "exchange", vhost, name: row.source })}
          >
            {row.source}
          </button>
        ),
    },
    {
      id: "routing_key",
      header: "routing_key",
      width: 260,
      sortValue: (row) => row.routing_key,
      cell: (row) => (row.routing_key === "" ? <span className="text-fg-3">""</span> : row.routing_key),
    },
    {
      id: "arguments",
      header: "arguments",
      width: 240,
      cell: (row) => (row.arguments && Object.keys(row.arguments).length > 0 ? JSON.stringify(row.arguments) : <MissingValue />),
    },
    {
      id: "action",
      header: "",
      width: 96,
      align: "right",
      mono: false,
      cell: (row) =>
        row.source === "" ? (
          <span className="text-fg-3" title="Every queue is bound to the default exchange by its name; it can't be removed">
            implicit
          </span>
        ) : (
          <Button
            size="sm"
            variant="ghost"
            className="h-5 text-danger"
            disabled={readOnly}
            title={readOnly ? readOnlyTitle : undefined}
            onClick={() => void unbind(connectionId, vhost, queue, row)}
          >
            Unbind
          </Button>
        ),
    },
  ];
}

export default function BindingsPanel({ connectionId, vhost, name, shown }: BindingsPanelProps) {
  const { readOnly } = useConnectionFlags(connectionId);
  const live = useLive<QueueBinding[]>(
    `${connectionId}:queue-bindings:${vhost}:${name}`,
    () => brokerApi(connectionId).get<QueueBinding[]>(apiPaths.queueBindings(vhost, name)),
    { enabled: shown },
  );
  const columns = useMemo(() => bindingColumns(connectionId, vhost, name, readOnly), [connectionId, vhost, name, readOnly]);
  const rows = live.data;
  let body;
  if (rows === undefined) body = live.error !== null ? <ErrorState error={live.error} onRetry={() => void live.refresh()} /> : <LoadingState />;
  else if (rows.length === 0) body = <EmptyState icon={Link2} title="No bindings" />;
  else body = <DataTable aria-label="Bindings" className="min-h-0 flex-1" rows={rows} columns={columns} rowKey={bindingKey} />;
  return (
    <div data-slot="queue-bindings" className="flex min-h-0 flex-1 flex-col">
      <div className="flex h-8 shrink-0 items-center gap-1 px-3 text-sm text-fg-2">
        <b className="font-medium text-fg">{rows?.length ?? 0}</b> bindings
        <span className="flex-1" />
        <Button
          size="sm"
          disabled={readOnly}
          title={readOnly ? readOnlyTitle : undefined}
          onClick={() => openDialog("create-binding", { connectionId, vhost, name, data: { destination: name, destinationType: "queue" } })}
        >
          Add binding
        </Button>
      </div>
      {body}
    </div>
  );
}
