// The queue tab's toolbar: what the queue is, its status, the view switch and the queue's actions.
import { ArrowRightLeft, Eraser, Inbox, Link2, Mail, RefreshCw, Send, Trash2, Users, LayoutDashboard } from "lucide-react";
import { Button } from "../kit/Button";
import { cn } from "../kit/cn";
import { CodeTag } from "../kit/CodeTag";
import { formatInt } from "../kit/format";
import { SegmentedControl, type SegmentedOption } from "../kit/SegmentedControl";
import { ToneLabel } from "../kit/ToneLabel";
import { Spacer, ViewTitle, ViewToolbar } from "../kit/ViewToolbar";
import { openDialog } from "../shell/dialogs/dialogStore";
import { countOf, isStream, type QueueObject } from "./queueObject";
import type { QueueTabStatus, QueueViewId } from "./queueStatus";

export interface QueueHeaderProps {
  tabId: string;
  connectionId: string;
  vhost: string;
  name: string;
  queue: QueueObject;
  status: QueueTabStatus;
  view: QueueViewId;
  onView: (view: QueueViewId) => void;
  /** The view's width in px, which decides which labels fit. */
  width: number;
  readOnly: boolean;
  onRefresh: () => void;
}

const readOnlyTitle = "This connection is read-only";

function viewOptions(consumers: number): SegmentedOption<QueueViewId>[] {
  return [
    { value: "overview", label: "Overview", icon: LayoutDashboard },
    { value: "messages", label: "Messages", icon: Mail },
    { value: "consumers", label: `Consumers ${formatInt(consumers)}`, icon: Users },
    { value: "bindings", label: "Bindings", icon: Link2 },
    { value: "publish", label: "Publish", icon: Send },
  ];
}

// A measured width of 0 means "not measured yet": everything is shown until the first measure.
const below = (width: number, limit: number) => width > 0 && width < limit;

export function QueueHeader({ tabId, connectionId, vhost, name, queue, status, view, onView, width, readOnly, onRefresh }: QueueHeaderProps) {
  const stream = isStream(queue);
  const empty = countOf(queue.messages_ready) === 0;
  const queueWriteTitle = readOnly ? readOnlyTitle : empty ? "The queue is empty" : undefined;
  const compactActions = below(width, 1000);
  const compactFacts = below(width, 1180);
  const context = { connectionId, vhost, name };
  const actionLabel = (label: string) => (compactActions ? null : <span>{label}</span>);
  return (
    <ViewToolbar>
      <ViewTitle icon={Inbox} name={name} />
      <CodeTag title="Queue type">{queue.type ?? "classic"}</CodeTag>
      {compactFacts ? null : (
        <>
          <span title="Virtual host" className="shrink-0 truncate text-sm text-fg-3">
            {vhost}
          </span>
          <ToneLabel tone={status.tone}>{status.text}</ToneLabel>
          {typeof queue.policy === "string" && queue.policy !== "" ? <CodeTag title="Policy">{queue.policy}</CodeTag> : null}
        </>
      )}
      <SegmentedControl aria-label="View" value={view} onChange={onView} options={viewOptions(countOf(queue.consumers))} iconOnly={below(width, 900)} className="shrink-0" />
      <Spacer />
      {stream ? null : (
        <>
          <Button size="sm" aria-label="Move" disabled={queueWriteTitle !== undefined} title={queueWriteTitle} onClick={() => openDialog("move-messages", context)}>
            <ArrowRightLeft aria-hidden="true" />
            {actionLabel("Move")}
          </Button>
          <Button
            size="sm"
            aria-label="Purge"
            className={cn("text-danger")}
            disabled={queueWriteTitle !== undefined}
            title={queueWriteTitle}
            onClick={() => openDialog("purge-queue", context)}
          >
            <Eraser aria-hidden="true" />
            {actionLabel("Purge")}
          </Button>
        </>
      )}
      <Button
        size="sm"
        aria-label="Delete"
        className="text-danger"
        disabled={readOnly}
        title={readOnly ? readOnlyTitle : undefined}
        onClick={() => openDialog("delete-queue", { ...context, data: { tabId } })}
      >
        <Trash2 aria-hidden="true" />
        {actionLabel("Delete")}
      </Button>
      <Button size="icon-sm" variant="ghost" aria-label="Refresh" title="Refresh" onClick={onRefresh}>
        <RefreshCw aria-hidden="true" />
      </Button>
    </ViewToolbar>
  );
}
