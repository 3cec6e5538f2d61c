import { Check, CircleAlert, LoaderCircle } from "lucide-react";
import type { ConnectionTestResult } from "../data/sessions";
import { Tooltip, TooltipContent, TooltipTrigger } from "../kit/menus";

/** The facts a successful test learned, in the order the line shows them. */
export function testSuccessParts(result: ConnectionTestResult): string[] {
  const parts: string[] = [];
  if (result.clusterName) parts.push(result.clusterName);
  if (result.serverVersion) parts.push(`RabbitMQ ${result.serverVersion}`);
  if (result.amqpReachable === true) parts.push("AMQP reachable");
  return parts;
}

/** The footer's account of the last connection test. */
export function TestResultLine({ testing, result }: { testing: boolean; result: ConnectionTestResult | null }) {
  if (testing) {
    return (
      <span role="status" className="flex min-w-0 items-center gap-1.5 text-sm text-fg-2">
        <LoaderCircle aria-hidden="true" className="size-3.5 shrink-0 animate-spin" />
        Connecting…
      </span>
    );
  }
  if (result === null) return <span role="status" />;
  if (result.success) {
    const parts = testSuccessParts(result);
    return (
      <span role="status" title={result.message} className="flex min-w-0 items-center gap-1.5 truncate text-sm text-ok">
        <Check aria-hidden="true" className="size-3.5 shrink-0" />
        <span className="truncate">
          {parts.length > 0 ? `Connected · ${parts.join(" · ")}` : "Connected"}
          {result.amqpReachable === false ? <span className="text-warn"> · AMQP port not answering</span> : null}
        </span>
      </span>
    );
  }
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <span role="status" tabIndex={0} className="flex min-w-0 items-center gap-1.5 text-sm text-danger outline-none focus-visible:underline">
          <CircleAlert aria-hidden="true" className="size-3.5 shrink-0" />
          <span className="truncate">{result.message}</span>
        </span>
      </TooltipTrigger>
      <TooltipContent side="top" className="max-w-[480px] whitespace-pre-wrap break-words">
        {result.message}
      </TooltipContent>
    </Tooltip>
  );
}
