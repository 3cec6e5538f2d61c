import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ContextMenu } from "./ContextMenu";
import type { MenuEntry } from "./menuEntry";
import { stubResizeObserver } from "../../test/resizeObserver";

beforeEach(() => {
  stubResizeObserver();
});

// A row whose menu offers "Connect" or "Disconnect" depending on the state when the menu opens.
function renderRow() {
  const user = userEvent.setup();
  const state = { connected: false };
  const actions = { toggle: vi.fn(), remove: vi.fn() };
  const onOpenChange = vi.fn();
  const entries = (): MenuEntry[] => [
    { heading: "Billing" },
    { label: state.connected ? "Disconnect" : "Connect", onSelect: actions.toggle },
    { separator: true },
    { label: "Delete connection…", danger: true, onSelect: actions.remove },
  ];
  render(
    <ContextMenu entries={entries} onOpenChange={onOpenChange}>
      <div>Billing row</div>
    </ContextMenu>,
  );
  const row = screen.getByText("Billing row");
  const rightClick = () => user.pointer({ keys: "[MouseRight]", target: row });
  return { user, state, actions, onOpenChange, row, rightClick };
}

describe("ContextMenu", () => {
  it("opens on a right click of its element, with the entries of that moment", async () => {
    const { user, state, rightClick } = renderRow();
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    await rightClick();
    const menu = screen.getByRole("menu");
    expect(within(menu).getByText("Billing")).toBeInTheDocument();
    expect(within(menu).getByRole("menuitem", { name: "Connect" })).toBeInTheDocument();
    expect(within(menu).getByRole("separator")).toBeInTheDocument();
    await user.keyboard("{Escape}");
    state.connected = true;
    await rightClick();
    expect(screen.getByRole("menuitem", { name: "Disconnect" })).toBeInTheDocument();
  });

  it("tells each change of its open state", async () => {
    const { user, onOpenChange, rightClick } = renderRow();
    await rightClick();
    expect(onOpenChange).toHaveBeenLastCalledWith(true);
    await user.keyboard("{Escape}");
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it("is worked by the keyboard once open", async () => {
    const { user, actions, onOpenChange, rightClick } = renderRow();
    await rightClick();
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(screen.getByRole("menuitem", { name: "Delete connection…" })).toHaveFocus();
    await user.keyboard("{Enter}");
    expect(actions.remove).toHaveBeenCalledTimes(1);
    expect(actions.toggle).not.toHaveBeenCalled();
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
  });

  it("handles the right click itself, so the browser shows no menu of its own", () => {
    const { row } = renderRow();
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    row.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
