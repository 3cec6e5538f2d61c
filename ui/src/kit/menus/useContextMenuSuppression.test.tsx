import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useContextMenuSuppression } from "./useContextMenuSuppression";

function Page() {
  useContextMenuSuppression();
  return (
    <main>
      <p>Queue orders has 12 messages</p>
      <p data-testid="spaces">{"    "}</p>
      <div data-testid="empty" />
      <input aria-label="Filter" />
      <textarea aria-label="Payload" />
      {/* Written as markup: React has no way to write the empty contenteditable attribute. */}
      <div
        dangerouslySetInnerHTML={{
          __html:
            '<div data-testid="editable" contenteditable=""></div>' +
            '<div data-testid="editable-true" contenteditable="true"></div>' +
            '<div data-testid="not-editable" contenteditable="false"></div>',
        }}
      />
      <div className="monaco-editor">
        <span data-testid="in-editor">x</span>
      </div>
    </main>
  );
}

// Right-clicks `target`; answers whether the browser's menu may open.
function rightClick(target: Element): boolean {
  const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  return !event.defaultPrevented;
}

afterEach(() => {
  document.getSelection()?.removeAllRanges();
});

describe("useContextMenuSuppression", () => {
  it.each([
    ["an empty area", false, () => screen.getByTestId("empty")],
    ["text that is not selected", false, () => screen.getByText(/Queue orders/)],
    ["a contenteditable=false element", false, () => screen.getByTestId("not-editable")],
    ["an input", true, () => screen.getByRole("textbox", { name: "Filter" })],
    ["a text area", true, () => screen.getByRole("textbox", { name: "Payload" })],
    ['a contenteditable="" element', true, () => screen.getByTestId("editable")],
    ['a contenteditable="true" element', true, () => screen.getByTestId("editable-true")],
    ["something inside an editor", true, () => screen.getByTestId("in-editor")],
  ])("on %s, the browser's menu opens: %s", (_case, opens, target) => {
    render(<Page />);
    expect(rightClick(target())).toBe(opens);
  });

  it.each([
    ["real text is selected", true, () => screen.getByText(/Queue orders/)],
    ["only white space is selected", false, () => screen.getByTestId("spaces")],
  ])("when %s, the browser's menu opens: %s", (_case, opens, selected) => {
    render(<Page />);
    document.getSelection()!.selectAllChildren(selected());
    expect(rightClick(screen.getByTestId("empty"))).toBe(opens);
  });

  it("leaves the browser's menu alone once unmounted", () => {
    const { unmount } = render(<Page />);
    const empty = screen.getByTestId("empty");
    unmount();
    document.body.append(empty);
    expect(rightClick(empty)).toBe(true);
    empty.remove();
  });
});
