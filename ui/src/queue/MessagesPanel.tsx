// The messages of one queue or stream: fetched in Peek, Get (ack) or Reject mode, or read from a stream
// offset; narrowed by the "where" filter; inspected, copied, republished, replayed, moved, deleted and
// exported.
import { Mail } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { toast } from "sonner";
import { apiPaths } from "../data/apiPaths";
import { brokerApi, NotConnectedError } from "../data/brokerApi";
import { commandApi } from "../data/commandApi";
import { errorText } from "../data/errorText";
import { invalidateQueueKeys } from "../data/invalidateQueueKeys";
import { invalidateLive } from "../data/liveCache";
import type { MessageRecord } from "../data/messages";
import { Banner } from "../kit/Banner";
import { Button } from "../kit/Button";
import { cn, dataFont } from "../kit/cn";
import { formatInt } from "../kit/format";
import { Input } from "../kit/Input";
import { SegmentedControl, type SegmentedOption } from "../kit/SegmentedControl";
import { EmptyState } from "../kit/states";
import { DataTable } from "../kit/table";
import { confirm } from "../shell/dialogs/confirmStore";
import { openDialog } from "../shell/dialogs/dialogStore";
import { confirmDestructive } from "../shell/dialogs/safety";
import { exportMessages } from "./exportMessages";
import { MessageInspector, type MessageActions } from "./MessageInspector";
import { messageColumns } from "./messageColumns";
import { parseMessageFilter } from "./messageFilter";
import { decodeMessage, fingerprintOf, uniqueFingerprints, type MessageRow } from "./messageRow";
import { menuRows, rowMenuEntries } from "./messagesMenu";
import {
  anyDeath,
  autoPeekWanted,
  chosenRowsTaken,
  deathSummary,
  deleteConfirmation,
  digitsOnly,
  fetchConfirmation,
  fetchTruncate,
  indistinguishableCount,
  payloadText,
  readCount,
  readOnlyReason,
  replayConfirmation,
  republishData,
  resultLineParts,
  rowsWriteReason,
  streamStart,
  transferWording,
  writeReason,
  type FetchMode,
  type ResultMode,
  type StartKind,
} from "./messagesRules";
import type { DeathSummary } from "./queueBanners";
import { countOf, deliveryLimit, isQuorum, isStream, type QueueObject } from "./queueObject";
import { isDeadLetterQueueName } from "./queueStatus";
import { TransferProgress } from "./TransferProgress";
import { useConnectionFlags } from "./useConnectionFlags";
import { useMessageFilter } from "./useMessageFilter";
import { useTransfer } from "./useTransfer";

export interface MessagesPanelProps {
  connectionId: string;
  vhost: string;
  name: string;
  queue: QueueObject;
  /** The fingerprint of a message to select after the first fetch. */
  focus: string | null;
  /** Fetched rows carry x-death headers. */
  onDeadLetters: () => void;
  onDeathSummary: (summary: DeathSummary | null) => void;
}

interface FetchResult {
  rows: MessageRow[];
  ms: number;
  mode: ResultMode;
}

const modeOptions: SegmentedOption<FetchMode>[] = [
  { value: "peek", label: "Peek", title: "Read and requeue: nothing is lost" },
  { value: "ack", label: "Get (ack)", title: "Read and remove" },
  { value: "reject", label: "Reject", title: "Read and reject without requeue: dead-letters" },
];

const startOptions: SegmentedOption<StartKind>[] = [
  { value: "first", label: "First" },
  { value: "last", label: "Last" },
  { value: "next", label: "Next" },
  { value: "offset", label: "Offset" },
  { value: "timestamp", label: "Time" },
];

const filterPlaceholder = "routing_key, headers.*, properties.* or payload.*  e.g. payload.amount.value > 100";
const noKeys: ReadonlySet<string> = new Set();

/** Items of a Reject fetch come straight from the management API: without a fingerprint they can never be chosen for a transfer. */
function withFingerprint(item: MessageRecord): MessageRecord {
  return typeof item.fingerprint === "string" ? item : { ...item, fingerprint: "" };
}

const rowKey = (row: MessageRow) => row.key;
const fieldLabel = "shrink-0 text-xs text-fg-3";

export default function MessagesPanel({ connectionId, vhost, name, queue, focus, onDeadLetters, onDeathSummary }: MessagesPanelProps) {
  const flags = useConnectionFlags(connectionId);
  const stream = isStream(queue);
  const [mode, setMode] = useState<FetchMode>("peek");
  const [startKind, setStartKind] = useState<StartKind>("first");
  const [startValue, setStartValue] = useState("");
  const [filterText, setFilterText] = useState("");
  const [countText, setCountText] = useState("50");
  const [result, setResult] = useState<FetchResult | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(noKeys);
  const [focused, setFocused] = useState<string | null>(null);
  const [reveal, setReveal] = useState<string | null>(null);
  const [streamRead, setStreamRead] = useState<string | null>(null);
  const busyRef = useRef(false);
  const resultRef = useRef<FetchResult | null>(null);
  resultRef.current = result;
  const autoPeeked = useRef(false);
  // Set from the moment a replay or delete is asked for until its transfer has ended.
  const transferring = useRef(false);
  const transfer = useTransfer(connectionId);

  const count = readCount(countText);
  const rows = result?.rows ?? [];
  const filter = useMessageFilter(rows, filterText);
  const filterInvalid = useMemo(() => !parseMessageFilter(filterText).ok, [filterText]);
  const visible = filter.visible;
  const reason = writeReason({ readOnly: flags.readOnly, stream, amqp: flags.amqp });
  const rowsReason = rowsWriteReason(reason, result?.mode ?? null, transfer.running !== null);
  const writable = rowsReason === null;
  const deadLetterColumns = isDeadLetterQueueName(name) || anyDeath(visible);
  const columns = useMemo(() => messageColumns(stream, deadLetterColumns), [stream, deadLetterColumns]);
  const inspected = visible.find((row) => row.key === focused) ?? visible.find((row) => selected.has(row.key)) ?? null;
  const chosenVisible = useMemo(() => visible.filter((row) => selected.has(row.key)), [visible, selected]);
  const ready = countOf(queue.messages_ready);
  const fetchBlocked = busy || (stream && !flags.amqp) || (!stream && mode !== "peek" && flags.readOnly);

  const summary = useMemo(() => deathSummary(rows), [rows]);
  const latestSummary = useRef(onDeathSummary);
  latestSummary.current = onDeathSummary;
  useEffect(() => latestSummary.current(summary), [summary]);

  const clearChoice = () => {
    setSelected(noKeys);
    setFocused(null);
  };

  const take = (records: MessageRecord[], taken: ResultMode, started: number) => {
    const decoded = records.map(decodeMessage);
    setResult({ rows: decoded, ms: performance.now() - started, mode: taken });
    clearChoice();
    setReveal(null);
    if (decoded.some((row) => row.deaths.length > 0)) onDeadLetters();
    if (decoded.length === 0) return;
    const pick = focus !== null ? (decoded.find((row) => fingerprintOf(row) === focus) ?? null) : decoded[0];
    if (pick) {
      setSelected(new Set([pick.key]));
      setFocused(pick.key);
      setReveal(pick.key);
    }
  };

  const begin = () => {
    busyRef.current = true;
    setBusy(true);
  };
  const end = () => {
    busyRef.current = false;
    setBusy(false);
    setStreamRead(null);
  };

  const fetchMessages = async () => {
    if (busyRef.current || fetchBlocked) return;
    setError(null);
    const started = performance.now();
    const sessionId = brokerApi(connectionId).sessionId;
    if (stream) {
      const offset = streamStart(startKind, startValue, Date.now());
      const executionId = crypto.randomUUID();
      begin();
      setStreamRead(executionId);
      try {
        if (sessionId === null) throw new NotConnectedError(connectionId);
        take(await commandApi.readStream(sessionId, executionId, vhost, name, offset, count), "stream", started);
      } catch (failure) {
        setError(errorText(failure));
      } finally {
        end();
      }
      return;
    }
    const taking = mode;
    if (taking !== "peek") {
      busyRef.current = true;
      const confirmed = await confirmDestructive(connectionId, { ...fetchConfirmation(taking, count, name, filterText) });
      busyRef.current = false;
      if (!confirmed) return;
    }
    begin();
    try {
      let records: MessageRecord[];
      if (taking === "reject") {
        const items = await brokerApi(connectionId).post<MessageRecord[]>(`${apiPaths.queue(vhost, name)}/get`, {
          count,
          ackmode: "reject_requeue_false",
          encoding: "auto",
          truncate: fetchTruncate,
        });
        records = (items ?? []).map(withFingerprint);
      } else {
        if (sessionId === null) throw new NotConnectedError(connectionId);
        records = await commandApi.getMessages(sessionId, vhost, name, count, taking === "peek", null);
      }
      take(records, taking, started);
      if (taking !== "peek") invalidateQueueKeys(connectionId);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      end();
    }
  };

  const latestFetch = useRef(fetchMessages);
  latestFetch.current = fetchMessages;
  useEffect(() => {
    if (!autoPeekWanted({ ran: autoPeeked.current, hasResult: result !== null, queue, name, mode })) return;
    autoPeeked.current = true;
    void latestFetch.current();
  }, [result, queue, name, mode]);

  const stop = () => {
    if (streamRead !== null) commandApi.cancelTask(streamRead).catch(() => {});
  };

  const copy = async (row: MessageRow) => {
    try {
      await navigator.clipboard.writeText(payloadText(row));
    } catch (failure) {
      toast.error("Copy failed", { description: errorText(failure) });
      return;
    }
    const messageId = row.props.message_id;
    toast.success("Payload copied", { description: typeof messageId === "string" ? messageId : undefined });
  };

  const republish = (row: MessageRow) => openDialog("publish", { connectionId, vhost, data: republishData(row) });

  const move = (chosen: MessageRow[]) => {
    if (!writableNow()) return;
    openDialog("move-messages", { connectionId, vhost, name, data: { select: uniqueFingerprints(chosen) } });
  };

  const exportRows = (chosen: readonly MessageRow[]) => void exportMessages(chosen, name);

  // Read at the moment of the action, so a key pressed while a transfer starts is refused too.
  const writableNow = () => rowsWriteReason(reason, resultRef.current?.mode ?? null, transferring.current) === null;

  const runTransfer = async (action: "replay" | "delete", chosen: MessageRow[]) => {
    const from = resultRef.current;
    if (!from || !writableNow()) return;
    const rowsToTake = action === "replay" ? chosen.filter((row) => row.deaths.length > 0) : chosen;
    const select = uniqueFingerprints(rowsToTake);
    if (select.length === 0) return;
    transferring.current = true;
    try {
      if (action === "replay") {
        if (flags.typedConfirmation && !(await confirm(replayConfirmation(rowsToTake.length, flags.profileName, name)))) return;
      } else {
        const question = deleteConfirmation(rowsToTake.length, name, indistinguishableCount(rowsToTake, from.rows));
        if (!(await confirmDestructive(connectionId, question))) return;
      }
      const { label, verb } = transferWording(action, rowsToTake.length);
      const outcome = await transfer.run(
        { vhost, queue: name, target: action === "replay" ? { kind: "origin" } : { kind: "discard" }, select, limit: null },
        label,
        verb,
      );
      invalidateLive(`${connectionId}:queue:${vhost}:${name}`);
      // Only rows that were all taken leave the table, and only the result they were chosen in.
      if (!chosenRowsTaken(rowsToTake.length, outcome) || resultRef.current !== from) return;
      const gone = new Set(rowsToTake.map((row) => row.key));
      setResult({ ...from, rows: from.rows.filter((row) => !gone.has(row.key)) });
      clearChoice();
    } finally {
      transferring.current = false;
    }
  };

  const replay = (chosen: MessageRow[]) => void runTransfer("replay", chosen);
  const remove = (chosen: MessageRow[]) => void runTransfer("delete", chosen);
  const actions: MessageActions = { copy: (row) => void copy(row), republish, replay, move, remove };

  const menu = (row: MessageRow, selection: Set<string>) =>
    rowMenuEntries(row, menuRows(row, visible, selection), writable, { ...actions, exportRows: (chosen) => exportRows(chosen) });

  const onSelectionChange = (next: Set<string>, key: string | null) => {
    setSelected(next);
    setFocused(key !== null && next.has(key) ? key : null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    if (!inspected || target.closest("input, textarea, select, [contenteditable]")) return;
    if (event.key === "Enter") {
      if (target.closest("button, a")) return;
      if (inspected.deaths.length > 0 && writable) {
        event.preventDefault();
        replay([inspected]);
      }
      return;
    }
    if (event.key.toLowerCase() === "r" && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      republish(inspected);
      return;
    }
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c") {
      // Text the user selected is theirs to copy.
      if ((window.getSelection()?.toString() ?? "") !== "") return;
      event.preventDefault();
      void copy(inspected);
    }
  };

  const fetchLabel = stream ? "Read" : "Get";
  const fetchTitle = !stream && mode !== "peek" && flags.readOnly ? readOnlyReason : undefined;

  const bar = (
    <div data-slot="messages-bar" className="flex min-h-10 shrink-0 flex-wrap items-center gap-2 border-b border-line bg-editor px-3 py-1.5">
      {stream ? (
        <>
          <SegmentedControl aria-label="Start offset" value={startKind} onChange={setStartKind} options={startOptions} />
          {startKind === "offset" ? (
            <label className="flex items-center gap-1.5">
              <span className={fieldLabel}>offset</span>
              <Input
                aria-label="Offset"
                inputMode="numeric"
                className={cn(dataFont, "h-7 w-24")}
                value={startValue}
                onChange={(event) => setStartValue(event.target.value)}
                onKeyDown={(event) => event.key === "Enter" && void fetchMessages()}
              />
            </label>
          ) : null}
          {startKind === "timestamp" ? (
            <label className="flex items-center gap-1.5">
              <span className={fieldLabel}>from</span>
              <Input
                type="datetime-local"
                aria-label="Start time"
                className="h-7 w-52"
                value={startValue}
                onChange={(event) => setStartValue(event.target.value)}
                onKeyDown={(event) => event.key === "Enter" && void fetchMessages()}
              />
            </label>
          ) : null}
        </>
      ) : (
        <SegmentedControl aria-label="Ack mode" value={mode} onChange={setMode} options={modeOptions} />
      )}
      <label className="flex min-w-48 flex-1 items-center gap-1.5">
        <span className={fieldLabel}>where</span>
        <Input
          aria-label="Filter"
          aria-invalid={filterInvalid || undefined}
          placeholder={filterPlaceholder}
          spellCheck={false}
          autoComplete="off"
          className={cn(dataFont, "h-7 text-sm")}
          value={filterText}
          onChange={(event) => setFilterText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Escape" && filterText !== "") {
              event.preventDefault();
              setFilterText("");
            } else if (event.key === "Enter") void fetchMessages();
          }}
        />
      </label>
      <label className="flex items-center gap-1.5">
        <span className={fieldLabel}>count</span>
        <Input
          aria-label="Count"
          inputMode="numeric"
          className={cn(dataFont, "h-7 w-[92px]")}
          value={countText}
          onChange={(event) => setCountText(digitsOnly(event.target.value))}
          onBlur={() => setCountText(String(readCount(countText)))}
          onKeyDown={(event) => event.key === "Enter" && void fetchMessages()}
        />
      </label>
      {streamRead !== null ? (
        <Button size="sm" onClick={stop}>
          Stop
        </Button>
      ) : (
        <Button size="sm" variant="primary" disabled={fetchBlocked} title={fetchTitle} onClick={() => void fetchMessages()}>
          {busy ? "Reading…" : fetchLabel}
        </Button>
      )}
    </div>
  );

  const limit = deliveryLimit(queue);
  const line = result
    ? resultLineParts({ visible: visible.length, fetched: result.rows.length, ready: stream ? null : ready, mode: result.mode, ms: result.ms })
    : null;
  const several = chosenVisible.length > 1;
  const actOn = several ? chosenVisible : visible;
  const writeTitle = rowsReason ?? undefined;

  const resultLine = line ? (
    <div data-slot="result-line" className="flex min-h-8 shrink-0 flex-wrap items-center gap-x-2 gap-y-1 border-b border-line px-3 py-1 text-sm text-fg-2">
      <span>
        <b className="font-medium text-fg">{line.count}</b>
        {line.of}
        {line.rest.map((part) => ` · ${part}`).join("")}
      </span>
      <span className="flex-1" />
      {several ? (
        <>
          <span>{formatInt(chosenVisible.length)} selected</span>
          {anyDeath(visible) ? (
            <Button size="sm" disabled={!writable} title={writeTitle} onClick={() => replay(chosenVisible)}>
              Replay
            </Button>
          ) : null}
          <Button size="sm" disabled={!writable} title={writeTitle} onClick={() => move(chosenVisible)}>
            Move…
          </Button>
          <Button size="sm" className="text-danger" disabled={!writable} title={writeTitle} onClick={() => remove(chosenVisible)}>
            Delete
          </Button>
        </>
      ) : null}
      <Button size="sm" disabled={visible.length === 0} onClick={() => exportRows(actOn)}>
        {several ? "Export selected" : "Export JSON"}
      </Button>
    </div>
  ) : null;

  let body;
  if (stream && !flags.amqp) {
    body = (
      <EmptyState icon={Mail} title="Streams are read by offset">
        The management API can't read a stream (basic.get doesn't apply). Turn on AMQP in the connection's settings to read it from an offset here.
      </EmptyState>
    );
  } else if (error !== null) {
    body = <Banner tone="crit">{error}</Banner>;
  } else if (result && visible.length > 0) {
    body = (
      <div className="flex min-h-0 flex-1">
        <DataTable
          aria-label="Messages"
          className="min-h-0 min-w-0 flex-1"
          rows={visible}
          columns={columns}
          rowKey={rowKey}
          multi
          rowNumbers={!stream}
          selected={selected}
          onSelectionChange={onSelectionChange}
          menu={menu}
          reveal={reveal}
        />
        {inspected ? (
          <MessageInspector
            row={inspected}
            actions={actions}
            canWrite={writable}
            writeReason={rowsReason}
            onClose={clearChoice}
          />
        ) : null}
      </div>
    );
  } else if (result) {
    body =
      result.rows.length > 0 ? (
        <EmptyState title="No message matches">None of the {formatInt(result.rows.length)} messages read match the filter. Clear it or raise the count.</EmptyState>
      ) : (
        <EmptyState title="No messages">Nothing came back from the queue.</EmptyState>
      );
  } else if (stream) {
    body = (
      <EmptyState
        icon={Mail}
        title={`${formatInt(countOf(queue.messages))} messages in the log`}
        action={
          <Button variant="primary" disabled={busy} onClick={() => void fetchMessages()}>
            Read {formatInt(count)} messages
          </Button>
        }
      >
        Reading a stream doesn't consume it: pick where to start and how many.
      </EmptyState>
    );
  } else if (ready > 0) {
    body = (
      <EmptyState
        icon={Mail}
        title={`${formatInt(ready)} messages ready`}
        action={
          <Button variant="primary" disabled={fetchBlocked} title={fetchTitle} onClick={() => void fetchMessages()}>
            {mode === "peek" ? "Peek" : "Get"} {formatInt(Math.min(count, ready))} messages
          </Button>
        }
      >
        Get reads from the head of the queue. In Peek mode every message goes back with the redelivered flag, so nothing is lost.
      </EmptyState>
    );
  } else {
    body = (
      <EmptyState icon={Mail} title="The queue is empty">
        Publish a test message to see it here.
      </EmptyState>
    );
  }

  return (
    <div data-slot="messages-panel" className="flex min-h-0 flex-1 flex-col outline-none" onKeyDown={onKeyDown}>
      {bar}
      {filter.error !== null ? <Banner tone="crit">{filter.error}</Banner> : null}
      {isQuorum(queue) && mode === "peek" ? (
        <Banner tone="info">
          Peeking a quorum queue returns each message, which counts toward its delivery limit{limit !== null ? ` (${limit})` : ""}: peek a message too often and it
          is dead-lettered or dropped.
        </Banner>
      ) : null}
      {!flags.amqp && !stream && result ? (
        <Banner tone="info">
          Replaying, moving or deleting chosen messages needs AMQP, which is off for this connection. Move… can still send all ready messages to another queue
          through a one-off shovel.
        </Banner>
      ) : null}
      {transfer.running ? <TransferProgress running={transfer.running} onCancel={transfer.cancel} /> : null}
      {resultLine}
      {body}
    </div>
  );
}
