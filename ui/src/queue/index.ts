// The queue tab and the message tools of the queue views: decoding and export, the "where" filter with
// its worker, running transfers, and the publish and move dialogs, registered with the shell's tab
// strip and dialog host.
import { exposeToAutomation } from "../shell/dialogs/automation";
import { registerObjectDialogs } from "../shell/dialogs/objectDialogs";
import { registerTabViews } from "../shell/tabs/tabViews";
import { filterMessages } from "./automation";

registerTabViews({ queue: () => import("./QueueView") });

registerObjectDialogs({
  publish: () => import("./PublishDialog"),
  "move-messages": () => import("./MoveMessagesDialog"),
});

export { decodeMessage, deathOrigin, decodeBase64, fingerprintOf, secondsToMs, uniqueFingerprints } from "./messageRow";
export type { DeathOrigin, FilterRecord, MessageRow } from "./messageRow";
export { hexDump } from "./hexDump";
export { messagePreview } from "./messagePreview";
export { exportRecords, truncatedCount, type ExportRecord } from "./exportRecords";
export { exportMessages } from "./exportMessages";
export { faithfulJson } from "./jsonText";
export { JsonTree, type JsonTreeProps } from "./JsonTree";
export { readsAsNumber } from "./readsAsNumber";
export { parseMessageFilter, type FilterClause, type FilterResult, type ParsedFilter } from "./messageFilter";
export { createFilterRunner, filterBudgetMs, filterStoppedText, type FilterRun, type FilterRunner } from "./filterRunner";
export { useMessageFilter, type MessageFilterView } from "./useMessageFilter";
export { amqpEnabled, startMoveShovel, transferSummary } from "./transfer";
export { useTransfer, type RunningTransfer, type TransferControl } from "./useTransfer";
export { MoveProgress } from "./MoveProgress";
export { isDeadLetterQueueName, queueTabStatus } from "./queueStatus";
export { stripDeathHeaders } from "./messagesRules";
export { TransferProgress } from "./TransferProgress";
export { moveDialogData, publishDialogData, type MoveDialogData, type PublishDialogData } from "./dialogData";

declare global {
  interface VelmoraAutomationHooks {
    filterMessages: typeof filterMessages;
  }
}

exposeToAutomation({ filterMessages });
