import { render, screen, within } from "@testing-library/react";
import userEvent, { PointerEventsCheckLevel } from "@testing-library/user-event";
import { Trash2 } from "lucide-react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DropdownMenu } from "./DropdownMenu";
import type { MenuEntry } from "./menuEntry";
import { stubResizeObserver } from "../../test/resizeObserver";

beforeEach(() => {
  stubResizeObserver();
});

function queueMenu() {
  const actions = { refresh: vi.fn(), purge: vi.fn(), move: vi.fn(), json: vi.fn(), csv: vi.fn() };
  const entries = vi.fn<() => MenuEntry[]>(() => [
    { heading: "orders" },
    { label: "Refresh", shortcut: "F5", onSelect: actions.refresh },
    { label: "Move messages…", onSelect: actions.move, disabled: true },
    { separator: true },
    { submenu: "Export", entries: [{ label: "As JSON", onSelect: actions.json }, { label: "As CSV", onSelect: actions.csv }] },
    { separator: true },
    { label: "Purge…", icon: <Trash2 />, danger: true, onSelect: actions.purge },
  ]);
  return { actions, entries };
}

// `lenient` lets the pointer press where the page says it takes no input, as a user can try to.
function renderMenu(entries: () => MenuEntry[], { lenient = false } = {}) {
  const user = userEvent.setup(lenient ? { pointerEventsCheck: PointerEventsCheckLevel.Never } : {});
  render(<DropdownMenu entries={entries} label="Queue actions" />);
  return { user, button: screen.getByRole("button", { name: "Queue actions" }) };
}

describe("DropdownMenu", () => {
  it("is a small ghost button named and titled by its label, which never starts a tab drag", () => {
    const { button } = renderMenu(() => []);
    expect(button).toHaveAttribute("title", "Queue actions");
    expect(button).toHaveAttribute("data-no-drag");
    expect(button).toHaveAttribute("data-variant", "ghost");
    expect(button).toHaveAttribute("data-size", "icon-xs");
  });

  it("asks for its entries when it opens, not before, and draws them in order", async () => {
    const { entries } = queueMenu();
    const { user, button } = renderMenu(entries);
    expect(entries).not.toHaveBeenCalled();
    await user.click(button);
    expect(entries).toHaveBeenCalledTimes(1);
    const menu = screen.getByRole("menu");
    expect(within(menu).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "RefreshF5",
      "Move messages…",
      "Export",
      "Purge…",
    ]);
    expect(within(menu).getByText("F5")).toHaveAttribute("data-slot", "menu-shortcut");
    expect(within(menu).getAllByRole("separator")).toHaveLength(2);
    expect(within(menu).getByText("orders")).not.toHaveAttribute("role", "menuitem");
    expect(within(menu).getByRole("menuitem", { name: "Purge…" })).toHaveAttribute("data-danger");
  });

  it("asks again at the next opening, so the entries follow the state", async () => {
    let count = 0;
    const { user, button } = renderMenu(() => [{ label: `Opened ${++count}`, onSelect: () => {} }]);
    await user.click(button);
    expect(screen.getByRole("menuitem", { name: "Opened 1" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    await user.click(button);
    expect(screen.getByRole("menuitem", { name: "Opened 2" })).toBeInTheDocument();
  });

  it("runs a chosen item and closes", async () => {
    const { actions, entries } = queueMenu();
    const { user, button } = renderMenu(entries);
    await user.click(button);
    await user.click(screen.getByRole("menuitem", { name: "Purge…" }));
    expect(actions.purge).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it("shows a disabled item that takes no input", async () => {
    const { actions, entries } = queueMenu();
    const { user, button } = renderMenu(entries, { lenient: true });
    await user.click(button);
    const move = screen.getByRole("menuitem", { name: "Move messages…" });
    expect(move).toHaveAttribute("aria-disabled", "true");
    await user.click(move);
    expect(actions.move).not.toHaveBeenCalled();
    expect(screen.getByRole("menu")).toBeInTheDocument();
  });

  it("is worked by the keyboard: open, move past the disabled item, into a submenu, choose", async () => {
    const { actions, entries } = queueMenu();
    const { user, button } = renderMenu(entries);
    button.focus();
    await user.keyboard("{Enter}");
    expect(screen.getByRole("menuitem", { name: "Refresh" })).toHaveFocus();
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("menuitem", { name: "Export" })).toHaveFocus();
    await user.keyboard("{ArrowRight}");
    expect(await screen.findByRole("menuitem", { name: "As JSON" })).toHaveFocus();
    await user.keyboard("{ArrowDown}{Enter}");
    expect(actions.csv).toHaveBeenCalledTimes(1);
    expect(actions.json).not.toHaveBeenCalled();
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it("closes on Escape and gives the focus back to its button", async () => {
    const { entries } = queueMenu();
    const { user, button } = renderMenu(entries);
    await user.click(button);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(button).toHaveFocus();
  });

  it("opens an empty panel for an empty list", async () => {
    const { user, button } = renderMenu(() => []);
    await user.click(button);
    expect(screen.getByRole("menu")).toBeEmptyDOMElement();
  });

  it("opens from a trigger of the caller's own", async () => {
    const user = userEvent.setup();
    render(<DropdownMenu entries={() => [{ label: "Close all", onSelect: () => {} }]} label="Tabs" trigger={<button>All tabs</button>} />);
    expect(screen.queryByRole("button", { name: "Tabs" })).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "All tabs" }));
    expect(screen.getByRole("menuitem", { name: "Close all" })).toBeInTheDocument();
  });
});
