// A place for the publish form in a page under automation, until a view of the interface hosts it:
// a full-window layer of its own, outside the frame's tree.
import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { Button } from "../../kit/Button";
import type { PublishFormProps } from "./PublishForm";

let host: { root: Root; element: HTMLElement } | null = null;

/** Removes the layer, if it is shown. */
export function hidePublishForm(): void {
  if (!host) return;
  host.root.unmount();
  host.element.remove();
  host = null;
}

/** Shows the form with these props in the layer, replacing one shown before. */
export async function showPublishForm(props: PublishFormProps): Promise<void> {
  const { PublishForm } = await import("./PublishForm");
  hidePublishForm();
  const element = document.createElement("div");
  element.dataset.slot = "publish-host";
  element.className = "fixed inset-0 z-40 flex flex-col bg-editor text-fg";
  document.body.append(element);
  const root = createRoot(element);
  host = { root, element };
  root.render(
    <StrictMode>
      <div className="flex h-9 shrink-0 items-center gap-2 border-b border-line px-3 text-sm font-medium">
        <span className="flex-1">Publish · {props.vhost}</span>
        <Button variant="ghost" size="sm" onClick={hidePublishForm}>
          Close
        </Button>
      </div>
      <div className="min-h-0 flex-1">
        <PublishForm {...props} />
      </div>
    </StrictMode>,
  );
}
