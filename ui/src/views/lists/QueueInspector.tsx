// The inspector of one queue or stream: its state, depth over the last ten minutes, figures,
// arguments and where to go from here.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { Button } from "../../kit/Button";
import { seriesPoints, TimeSeriesChart, type SampleHistory } from "../../kit/chart";
import { FactList } from "../../kit/FactList";
import { formatBytes, formatCompact, formatInt, formatRate, shortNodeName } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { KeyHints } from "../../kit/KeyHints";
import { SectionBar } from "../../kit/SectionBar";
import { EmptyState } from "../../kit/states";
import { ToneLabel } from "../../kit/ToneLabel";
import { TypedTree } from "../../kit/tree";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { openTab } from "../../shell/tabs/openTab";
import { queueStateBadge } from "../../problems";
import { InspectorSection, OrMissing } from "../shared/cells";
import { hasReadyMessages, queueType, type QueueRow } from "./queueRows";

interface QueueDepth {
  messages_ready_details?: SampleHistory;
  messages_unacknowledged_details?: SampleHistory;
}

const depthQuery = {
  columns: "messages_ready_details,messages_unacknowledged_details",
  lengths_age: 600,
  lengths_incr: 10,
};

function QueueDepthChart({ connectionId, queue, shown }: { connectionId: string; queue: QueueRow; shown: boolean }) {
  const path = withQuery(apiPaths.queue(queue.vhost, queue.name), depthQuery);
  const depth = useLive<QueueDepth>(`${connectionId}:queues:detail:${queue.vhost}/${queue.name}`, () => brokerApi(connectionId).get(path), {
    interval: 10000,
    enabled: shown,
  });
  return (
    <TimeSeriesChart
      height={96}
      label="Queue depth, last 10 minutes"
      format={formatCompact}
      series={[
        { label: "Ready", color: "s1", points: seriesPoints(depth.data?.messages_ready_details) },
        { label: "Unacked", color: "s2", points: seriesPoints(depth.data?.messages_unacknowledged_details) },
      ]}
    />
  );
}

export function QueueInspector({
  connectionId,
  queue,
  readOnly,
  shown,
  onDelete,
}: {
  connectionId: string;
  queue: QueueRow;
  readOnly: boolean;
  shown: boolean;
  onDelete: () => void;
}) {
  const stream = queue.type === "stream";
  const badge = queueStateBadge(queue);
  const open = (view?: string) => openTab(connectionId, { kind: "queue", vhost: queue.vhost, name: queue.name, ...(view ? { view } : {}) });
  const stats = queue.message_stats;
  const args = queue.arguments ?? {};
  const purgeOffered = !readOnly && !stream;
  return (
    <Inspector
      label="Queue"
      title={queue.name}
      subtitle={`${queue.vhost} · ${queueType(queue)}`}
      actions={
        <Button variant="secondary" size="sm" onClick={() => open()}>
          Open
        </Button>
      }
    >
      <InspectorSection>
        <ToneLabel tone={badge.tone}>{badge.label}</ToneLabel>
      </InspectorSection>
      {stream ? null : (
        <InspectorSection>
          <div className="mb-1 text-xs text-fg-2">Queue depth, last 10 minutes</div>
          <QueueDepthChart connectionId={connectionId} queue={queue} shown={shown} />
        </InspectorSection>
      )}
      <InspectorSection>
        <FactList
          rows={[
            { label: "ready", value: formatInt(queue.messages_ready) },
            { label: "unacked", value: formatInt(queue.messages_unacknowledged) },
            { label: "total", value: formatInt(queue.messages) },
            { label: "consumers", value: formatInt(queue.consumers) },
            { label: "publish", value: formatRate(stats?.publish_details?.rate) },
            { label: "deliver", value: formatRate(stats?.deliver_get_details?.rate) },
            { label: "ack", value: formatRate(stats?.ack_details?.rate) },
            stream
              ? { label: "leader", value: shortNodeName(queue.leader ?? queue.node) }
              : { label: "node", value: shortNodeName(queue.node) },
            { label: "policy", value: <OrMissing value={queue.policy} /> },
            { label: "memory", value: formatBytes(queue.memory) },
          ]}
        />
      </InspectorSection>
      {Object.keys(args).length > 0 ? (
        <>
          <SectionBar>Arguments</SectionBar>
          <InspectorSection>
            <TypedTree value={args} />
          </InspectorSection>
        </>
      ) : null}
      <SectionBar>Go to</SectionBar>
      <InspectorSection>
        <div className="flex flex-wrap gap-1.5">
          <Button variant="secondary" size="sm" onClick={() => open("messages")}>
            Messages
          </Button>
          <Button variant="secondary" size="sm" onClick={() => open("consumers")}>
            Consumers
          </Button>
          <Button variant="secondary" size="sm" onClick={() => open("bindings")}>
            Bindings
          </Button>
          {purgeOffered ? (
            <Button
              variant="secondary"
              size="sm"
              disabled={!hasReadyMessages(queue)}
              onClick={() => openDialog("purge-queue", { connectionId, vhost: queue.vhost, name: queue.name })}
            >
              Purge…
            </Button>
          ) : null}
          {readOnly ? null : (
            <Button variant="destructive" size="sm" onClick={onDelete}>
              Delete…
            </Button>
          )}
        </div>
      </InspectorSection>
      <KeyHints hints={purgeOffered ? [{ label: "Open", key: "Enter" }, { label: "Purge", key: "Del" }] : [{ label: "Open", key: "Enter" }]} />
    </Inspector>
  );
}

/** The inspector while several rows are selected. */
export function SelectionInspector({ count, noun }: { count: number; noun: string }) {
  return (
    <Inspector label="Selection" title={`${count} ${noun} selected`}>
      <EmptyState title="Several selected">Right-click for what you can do with all of them.</EmptyState>
    </Inspector>
  );
}
