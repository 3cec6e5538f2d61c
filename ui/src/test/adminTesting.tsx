// What the administration views' tests share: an admin tab, the confirmation host beside the view,
// and the stubs the select and menu primitives need under jsdom.
import { render, type RenderResult } from "@testing-library/react";
import type { ReactElement } from "react";
import { ConfirmHost } from "../shell/dialogs/ConfirmHost";
import type { Tab } from "../shell/tabs/tab";
import { stubResizeObserver } from "./resizeObserver";


export function adminTab(section: string | null, focus: unknown = null, connectionId: string | null = "c1"): Tab {
  return {
    id: `admin-${section}`,
    kind: "admin",
    connection: connectionId === null ? null : { id: connectionId, name: "Billing", summary: "http://127.0.0.1:15672" },
    vhost: null,
    name: null,
    section,
    view: null,
    focus,
  };
}

/** Renders the view with the confirmation host, as the frame has it. */
export function renderWithConfirm(view: ReactElement): RenderResult {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
  stubResizeObserver();
  return render(
    <>
      {view}
      <ConfirmHost />
    </>,
  );
}
