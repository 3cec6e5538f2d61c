// The publish form, for the views and dialogs that host it. A page under automation can show it on
// its own, since no view hosts it yet.
import { exposeToAutomation } from "../../shell/dialogs/automation";
import { hidePublishForm, showPublishForm } from "./automationHost";

export { PublishForm, type PublishFormProps } from "./PublishForm";
export type { MessageProperties } from "./publishForm";
export { publishRoutingKey } from "./usePublishRouting";

declare global {
  interface VelmoraAutomationHooks {
    showPublishForm: typeof showPublishForm;
    hidePublishForm: typeof hidePublishForm;
  }
}

exposeToAutomation({ showPublishForm, hidePublishForm });
