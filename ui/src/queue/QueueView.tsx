// The tab of one queue or stream: its header, what is wrong with it, its figures and one of five views.
import { lazy, Suspense, useCallback, useRef, useState, type ReactNode } from "react";
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { useLive } from "../data/liveCache";
import { historyParams, withQuery } from "../data/query";
import { Banner } from "../kit/Banner";
import { Button } from "../kit/Button";
import { useElementWidth } from "../kit/chart/useElementWidth";
import { EmptyState, ErrorState, LoadingState } from "../kit/states";
import { TileRow } from "../kit/TileRow";
import { MissingValue } from "../kit/ToneLabel";
import { openDialog } from "../shell/dialogs/dialogStore";
import { useTabsStore } from "../shell/tabs/tabsStore";
import type { TabViewProps } from "../shell/tabs/tabViews";
import { queueBanners, type DeathSummary, type QueueBanner } from "./queueBanners";
import { QueueHeader } from "./QueueHeader";
import { isStream, type QueueObject } from "./queueObject";
import { isDeadLetterQueueName, queueTabStatus, shownQueueView, type QueueViewId } from "./queueStatus";
import { queueTiles } from "./queueTiles";
import { useConnectionFlags } from "./useConnectionFlags";
import { useQueueEvents } from "./useQueueEvents";
import { useStreamBounds } from "./useStreamBounds";
import { sameSummary } from "./messagesRules";

const OverviewPanel = lazy(() => import("./OverviewPanel"));
const MessagesPanel = lazy(() => import("./MessagesPanel"));
const ConsumersPanel = lazy(() => import("./ConsumersPanel"));
const BindingsPanel = lazy(() => import("./BindingsPanel"));
const PublishForm = lazy(() => import("../views/publish/PublishForm").then((module) => ({ default: module.PublishForm })));

/** The live key of one queue's object; the queue dialogs and transfers refresh it by prefix. */
export const queueKey = (connectionId: string, vhost: string, name: string) => `${connectionId}:queue:${vhost}:${name}`;

// "not found", "not_found", "NotFound" and the like, or the status itself.
const notFound = /not.?found|404/i;

export default function QueueView({ tab, shown }: TabViewProps) {
  const connectionId = tab.connection?.id ?? "";
  const name = tab.name ?? "";
  if (connectionId === "" || name === "") return <EmptyState title="No queue">This tab names no queue.</EmptyState>;
  return <QueueOfConnection tabId={tab.id} connectionId={connectionId} vhost={tab.vhost ?? "/"} name={name} view={tab.view} focus={tab.focus} shown={shown} />;
}

interface QueueProps {
  tabId: string;
  connectionId: string;
  vhost: string;
  name: string;
  view: string | null;
  focus: unknown;
  shown: boolean;
}

function QueueOfConnection({ tabId, connectionId, vhost, name, view, focus, shown }: QueueProps) {
  const live = useLive<QueueObject>(
    queueKey(connectionId, vhost, name),
    () => brokerApi(connectionId).get<QueueObject>(withQuery(apiPaths.queue(vhost, name), historyParams())),
    { enabled: shown },
  );
  const queue = live.data;
  if (queue === undefined) {
    if (live.error !== null && notFound.test(live.error)) {
      return (
        <EmptyState title="Queue not found">
          {name} no longer exists in vhost {vhost}.
        </EmptyState>
      );
    }
    if (live.error !== null) return <ErrorState error={live.error} onRetry={() => void live.refresh()} />;
    return <LoadingState />;
  }
  return <QueueWorkspace tabId={tabId} connectionId={connectionId} vhost={vhost} name={name} view={view} focus={focus} shown={shown} queue={queue} refresh={live.refresh} />;
}

function QueueWorkspace({ queue, refresh, ...props }: QueueProps & { queue: QueueObject; refresh: () => Promise<void> }) {
  const { tabId, connectionId, vhost, name, shown } = props;
  const root = useRef<HTMLDivElement>(null);
  const width = useElementWidth(root);
  const flags = useConnectionFlags(connectionId);
  // Rows with an x-death header turn dead-letter mode on for as long as the tab's view lives.
  const [deadLettersSeen, setDeadLettersSeen] = useState(false);
  const [summary, setSummary] = useState<DeathSummary | null>(null);
  const deadLetterMode = isDeadLetterQueueName(name) || deadLettersSeen;
  const view = shownQueueView(props.view, name);
  const setView = useCallback((next: QueueViewId) => useTabsStore.getState().setView(tabId, next), [tabId]);
  const events = useQueueEvents(connectionId, queue);
  const stream = isStream(queue);
  const bounds = useStreamBounds(connectionId, vhost, name, shown && stream);
  const status = queueTabStatus(queue, deadLetterMode);
  const onDeadLetters = useCallback(() => setDeadLettersSeen(true), []);
  const onDeathSummary = useCallback((next: DeathSummary | null) => setSummary((current) => (sameSummary(current, next) ? current : next)), []);

  const banners = queueBanners(queue, deadLetterMode, summary);
  const tiles = queueTiles(queue, status.tone, deadLetterMode, bounds.data?.first ?? null).map((tile) => ({
    label: tile.label,
    value: tile.value ?? <MissingValue />,
    detail: tile.detail,
    tone: tile.tone,
    onClick: tile.opensConsumers ? () => setView("consumers") : undefined,
  }));

  let content: ReactNode;
  switch (view) {
    case "overview":
      content = <OverviewPanel queue={queue} events={events} />;
      break;
    case "messages":
      content = (
        <MessagesPanel
          connectionId={connectionId}
          vhost={vhost}
          name={name}
          queue={queue}
          focus={typeof props.focus === "string" ? props.focus : null}
          onDeadLetters={onDeadLetters}
          onDeathSummary={onDeathSummary}
        />
      );
      break;
    case "consumers":
      content = <ConsumersPanel connectionId={connectionId} queue={queue} deadLetterMode={deadLetterMode} />;
      break;
    case "bindings":
      content = <BindingsPanel connectionId={connectionId} vhost={vhost} name={name} shown={shown} />;
      break;
    case "publish":
      content = <PublishForm key={`${vhost}\u0000${name}`} connectionId={connectionId} vhost={vhost} exchange="" routingKey={name} onPublished={() => void refresh()} />;
      break;
  }

  return (
    <div ref={root} data-slot="queue-view" data-view={view} className="flex h-full min-h-0 w-full flex-col">
      <QueueHeader
        tabId={tabId}
        connectionId={connectionId}
        vhost={vhost}
        name={name}
        queue={queue}
        status={status}
        view={view}
        onView={setView}
        width={width}
        readOnly={flags.readOnly}
        onRefresh={() => void refresh()}
      />
      {banners.map((banner) => (
        <QueueBannerLine key={banner.key} banner={banner} readOnly={flags.readOnly} onConsumers={() => setView("consumers")} onReplayAll={() => openDialog("move-messages", { connectionId, vhost, name, data: { target: "origin" } })} />
      ))}
      {view === "messages" || view === "publish" ? null : <TileRow items={tiles} />}
      <div data-slot="queue-view-body" className="flex min-h-0 flex-1 flex-col">
        <Suspense fallback={<LoadingState />}>{content}</Suspense>
      </div>
    </div>
  );
}

function QueueBannerLine({ banner, readOnly, onConsumers, onReplayAll }: { banner: QueueBanner; readOnly: boolean; onConsumers: () => void; onReplayAll: () => void }) {
  let action: ReactNode = null;
  if (banner.action === "consumers") {
    action = (
      <Button size="sm" onClick={onConsumers}>
        Consumers
      </Button>
    );
  } else if (banner.action === "replay-all") {
    action = (
      <Button size="sm" disabled={readOnly} title={readOnly ? "This connection is read-only" : undefined} onClick={onReplayAll}>
        Replay all…
      </Button>
    );
  }
  return (
    <Banner tone={banner.tone} actions={action}>
      <b>{banner.bold}</b>
      {banner.text}
    </Banner>
  );
}
