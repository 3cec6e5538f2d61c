// The move and replay dialog: ready messages of one queue to another queue, to an exchange, or back to
// where they were first published before they were dead-lettered, over AMQP with confirms; without
// AMQP, all of them to another queue through a one-off shovel.
import { useId, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { useConnectionsStore } from "../data/connectionsStore";
import { errorText } from "../data/errorText";
import { useLive } from "../data/liveCache";
import type { TransferResult } from "../data/transfers";
import { Button } from "../kit/Button";
import { cn, dataFont } from "../kit/cn";
import { FilterInput } from "../kit/FilterInput";
import { formatInt } from "../kit/format";
import { Input } from "../kit/Input";
import { SegmentedControl } from "../kit/SegmentedControl";
import { DialogFrame } from "../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../shell/dialogs/dialogKinds";
import { moveDialogData, type MoveTarget } from "./dialogData";
import {
  moveBlock,
  moveButtonText,
  moveCount,
  moveInput,
  moveLabel,
  moveTitle,
  moveVerb,
  type MoveChoice,
  type MoveScope,
} from "./moveForm";
import { MoveProgress } from "./MoveProgress";
import { QueuePicker } from "./QueuePicker";
import { amqpEnabled, startMoveShovel, transferSummary } from "./transfer";
import { useTransfer } from "./useTransfer";

const targetOptions = [
  { value: "queue", label: "Queue" },
  { value: "exchange", label: "Exchange" },
  { value: "origin", label: "Back to origin" },
] as const;

const sectionLabel = "shrink-0 text-sm font-medium whitespace-nowrap text-fg";

interface SourceQueue {
  messages_ready?: number;
}

function useReady(connectionId: string, vhost: string, name: string): number | undefined {
  const queue = useLive<SourceQueue>(
    `${connectionId}:queue:${vhost}:${name}:dialog`,
    () => brokerApi(connectionId).get<SourceQueue>(apiPaths.queue(vhost, name)),
    { interval: 0 },
  );
  const ready = queue.data?.messages_ready;
  return typeof ready === "number" ? ready : undefined;
}

function ResultView({ result, target }: { result: TransferResult; target: MoveTarget }) {
  return (
    <div className="flex flex-col gap-2">
      <p className="text-base">{transferSummary(result, moveVerb(target))}.</p>
      {target === "origin" && result.failed > 0 ? (
        <p className="text-sm text-fg-2">
          Messages without an x-death header, or whose exchange no longer routes them, stay in the queue.
        </p>
      ) : null}
    </div>
  );
}

export default function MoveMessagesDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId } = context;
  const vhost = context.vhost ?? "/";
  const source = context.name ?? "";
  const [given] = useState(() => moveDialogData(context.data));
  const [choice, setChoice] = useState<MoveChoice>(() => ({
    target: given.target,
    scope: given.select.length > 0 ? "selected" : "all",
    firstText: "100",
    destination: given.queue,
    exchange: given.exchange,
    routingKey: given.routingKey,
  }));
  const [search, setSearch] = useState("");
  const [result, setResult] = useState<TransferResult | null>(null);
  const formId = useId();
  const exchangeId = useId();
  const routingKeyId = useId();

  const readOnly = useConnectionsStore((state) => state.profiles.find((entry) => entry.id === connectionId)?.readOnly ?? false);
  const amqp = useConnectionsStore(() => amqpEnabled(connectionId));
  const ready = useReady(connectionId, vhost, source);
  const transfer = useTransfer(connectionId);
  const running = transfer.running;

  const change = (part: Partial<MoveChoice>) => setChoice((now) => ({ ...now, ...part }));
  const count = moveCount(choice, given.select.length, ready);
  const block = moveBlock(choice, { readOnly, amqp, running: running !== null, source });
  const backToSource = block?.startsWith("That sends") ? block : null;

  // Every way of closing stops a running transfer first; its outcome still comes as a toast.
  const close = () => {
    if (transfer.running !== null) transfer.cancel();
    onClose();
  };

  const start = async (event?: FormEvent) => {
    event?.preventDefault();
    if (block !== null) return;
    if (!amqp) {
      try {
        await startMoveShovel(connectionId, vhost, source, choice.destination);
      } catch (error) {
        toast.error("Couldn't start the shovel", { description: errorText(error) });
        return;
      }
      const amount = ready === undefined ? "" : `${formatInt(ready)} `;
      toast.success("Move started", {
        description: `A one-off shovel moves the ${amount}ready messages of ${source} to ${choice.destination}, then removes itself.`,
      });
      onClose();
      return;
    }
    const outcome = await transfer.run(
      moveInput(vhost, source, choice, given.select),
      moveLabel(choice.target, source),
      moveVerb(choice.target),
    );
    if (outcome !== null) setResult(outcome);
  };

  const footer =
    result !== null ? (
      <Button variant="primary" className="ml-auto" onClick={onClose}>
        Done
      </Button>
    ) : (
      <>
        {running !== null ? (
          <Button variant="ghost" className="ml-auto" onClick={transfer.cancel}>
            Cancel transfer
          </Button>
        ) : (
          <Button variant="ghost" className="ml-auto" onClick={onClose}>
            Cancel
          </Button>
        )}
        <Button variant="primary" type="submit" form={formId} disabled={block !== null} title={block ?? undefined}>
          {running !== null ? "Working…" : moveButtonText(choice.target, count)}
        </Button>
      </>
    );

  const scopeOptions: { value: MoveScope; label: string }[] = [
    ...(given.select.length > 0 ? [{ value: "selected" as const, label: `The ${given.select.length} selected` }] : []),
    { value: "all", label: "All ready" },
    { value: "first", label: "First N" },
  ];

  return (
    <DialogFrame title={moveTitle(choice.target, source)} width={560} onClose={close} footer={footer}>
      {result !== null ? (
        <ResultView result={result} target={choice.target} />
      ) : (
        <form id={formId} data-slot="move-messages" className="flex flex-col gap-3.5" onSubmit={(event) => void start(event)}>
          <p className="text-sm text-fg-2">
            {ready === undefined ? "…" : formatInt(ready)} ready messages in <span className={dataFont}>{source}</span>. Each one is
            published with a confirm and only then removed; what isn't moved goes back. Unacked messages stay with their consumers.
          </p>
          {readOnly ? <p className="text-sm text-danger">This connection is read-only.</p> : null}
          {amqp ? null : (
            <div className="rounded-md bg-warn/9 px-3 py-2 text-sm">
              <b>AMQP is off for this connection.</b> Choosing messages, moving to an exchange and replaying need AMQP; all ready
              messages can still go to another queue through a one-off shovel.
            </div>
          )}
          <div className="flex items-center gap-3">
            <span className={sectionLabel}>Target</span>
            <SegmentedControl aria-label="Target" value={choice.target} options={targetOptions} onChange={(target) => change({ target })} />
          </div>
          {choice.target === "queue" ? (
            <div className="flex flex-col gap-1.5">
              <div className="flex items-center gap-2">
                <span className="min-w-0 flex-1 truncate text-sm font-medium text-fg">
                  Destination queue{" "}
                  {choice.destination !== "" ? (
                    <>
                      · <span className={dataFont}>{choice.destination}</span>
                    </>
                  ) : null}
                </span>
                <FilterInput value={search} onChange={setSearch} placeholder="Search queues" className="!w-48" />
              </div>
              <QueuePicker
                connectionId={connectionId}
                vhost={vhost}
                source={source}
                search={search}
                chosen={choice.destination}
                onChoose={(destination) => change({ destination })}
              />
            </div>
          ) : null}
          {choice.target === "exchange" ? (
            <div className="flex flex-col gap-1.5">
              <div className="flex gap-3">
                <div className="flex flex-1 flex-col gap-1.5">
                  <label htmlFor={exchangeId} className="text-sm font-medium">
                    Exchange
                  </label>
                  <Input
                    id={exchangeId}
                    value={choice.exchange}
                    onChange={(event) => change({ exchange: event.target.value })}
                    placeholder={'"" is the default exchange'}
                    spellCheck={false}
                    className={dataFont}
                  />
                </div>
                <div className="flex flex-1 flex-col gap-1.5">
                  <label htmlFor={routingKeyId} className="text-sm font-medium">
                    Routing key
                  </label>
                  <Input
                    id={routingKeyId}
                    value={choice.routingKey}
                    onChange={(event) => change({ routingKey: event.target.value })}
                    spellCheck={false}
                    className={dataFont}
                  />
                </div>
              </div>
              {backToSource !== null ? <p className="text-sm text-danger">{backToSource}</p> : null}
            </div>
          ) : null}
          {choice.target === "origin" ? (
            <p className="text-sm text-fg-3">
              Each message goes back to the exchange and routing key it was first published with (its x-death header), so every queue
              bound there gets it again. Messages without x-death stay put.
            </p>
          ) : null}
          <div className="flex items-center gap-3">
            <span className={sectionLabel}>How many</span>
            <SegmentedControl aria-label="How many" value={choice.scope} options={scopeOptions} onChange={(scope) => change({ scope })} />
            {choice.scope === "first" ? (
              <Input
                aria-label="How many messages"
                inputMode="numeric"
                value={choice.firstText}
                onChange={(event) => change({ firstText: event.target.value })}
                className={cn(dataFont, "shrink-0")}
                style={{ width: 96, height: 28 }}
              />
            ) : null}
          </div>
          {running !== null ? <MoveProgress running={running} /> : null}
        </form>
      )}
    </DialogFrame>
  );
}
