import { LoaderCircle, RotateCw } from "lucide-react";
import { classifyConnectError } from "../data/connectionsStore";

/** The right-hand status of a connection row: connecting, connected with its version, or the failed connect with a retry. */
export function ConnectionStatus({
  name,
  connecting,
  connected,
  serverVersion,
  connectError,
  onRetry,
}: {
  name: string;
  connecting: boolean;
  connected: boolean;
  serverVersion: string | null;
  connectError: string | undefined;
  onRetry: () => void;
}) {
  if (connecting) {
    return <LoaderCircle role="img" aria-label="Connecting" className="size-3 shrink-0 animate-spin text-fg-3" />;
  }
  if (connected) {
    const label = serverVersion ? `Connected · RabbitMQ ${serverVersion}` : "Connected";
    return <span role="img" aria-label={label} title={label} className="size-2 shrink-0 rounded-full bg-ok" />;
  }
  if (connectError === undefined) return null;
  return (
    <span className="flex shrink-0 items-center gap-1">
      <span className="text-xs text-danger" title={connectError} aria-label={connectError} data-slot="connect-error">
        {classifyConnectError(connectError)}
      </span>
      <button
        type="button"
        aria-label={`Retry connecting to ${name}`}
        title="Retry"
        onClick={(event) => {
          event.stopPropagation();
          onRetry();
        }}
        className="hidden size-4 items-center justify-center rounded-sm text-fg-2 outline-none group-hover/row:flex group-focus-within/row:flex hover:bg-hover focus-visible:flex focus-visible:outline-1 focus-visible:outline-accent"
      >
        <RotateCw aria-hidden="true" className="size-3" />
      </button>
    </span>
  );
}
