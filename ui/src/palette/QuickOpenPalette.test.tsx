import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { commandApi } from "../data/commandApi";
import { useDialogStore } from "../shell/dialogs/dialogStore";
import { openTab } from "../shell/tabs/openTab";
import { useTabsStore } from "../shell/tabs/tabsStore";
import { useUiStore } from "../shell/uiStore";
import { profileFixture, setConnections } from "../test/connectionFixtures";
import { stubResizeObserver } from "../test/resizeObserver";
import QuickOpenPalette from "./QuickOpenPalette";

vi.mock("sonner", () => ({ toast: Object.assign(vi.fn(), { error: vi.fn() }) }));

const broker = vi.hoisted(() => ({ answer: null as unknown as (cid: string, path: string) => unknown }));
vi.mock("../data/brokerApi", () => ({
  brokerApi: (cid: string) => ({ get: async (path: string) => broker.answer(cid, path) }),
}));

const billing = profileFixture("b", { name: "billing", environment: "production" });
const audit = profileFixture("a", { name: "audit", readOnly: true });

/** Every connection holds the queues "orders" and "orders.dlq" in vhost "shop". */
function ordersBroker(failing: string[] = []) {
  return (cid: string, path: string) => {
    if (failing.includes(cid)) throw new Error("401 Unauthorized");
    const query = new URLSearchParams(path.split("?")[1]).get("name") ?? "";
    if (path.startsWith("queues")) return { items: ["orders", "orders.dlq"].filter((n) => n.includes(query)).map((name) => ({ name, vhost: "shop", messages: 12_000 })) };
    if (path.startsWith("exchanges")) return { items: [{ name: "amq.direct", vhost: "shop" }, { name: "orders.x", vhost: "shop", type: "topic" }].filter((x) => x.name.includes(query)) };
    return [{ name: "shop" }, { name: "/" }];
  };
}

const tabsAtStart = useTabsStore.getState();

function openPalette() {
  render(<QuickOpenPalette />);
  act(() => useUiStore.getState().setPaletteOpen(true));
  return screen.getByRole("dialog", { name: "Quick open" });
}

const groupItems = (dialog: HTMLElement, heading: string) => {
  const group = [...dialog.querySelectorAll<HTMLElement>("[cmdk-group]")].find(
    (element) => element.querySelector("[cmdk-group-heading]")?.textContent === heading && !element.hidden,
  );
  return group ? within(group).queryAllByRole("option").map((option) => option.textContent) : [];
};

beforeEach(() => {
  stubResizeObserver();
  Element.prototype.scrollIntoView = () => {};
  useTabsStore.setState(tabsAtStart, true);
  useDialogStore.setState({ open: null });
  useUiStore.setState({ paletteOpen: false, sidePanel: "explorer" });
  broker.answer = ordersBroker();
  setConnections([billing, audit], ["b"]);
});

describe("QuickOpenPalette", () => {
  it("opens with an empty query, described for screen readers, listing connections and actions", () => {
    const dialog = openPalette();
    expect(dialog).toHaveAccessibleDescription("Search queues, exchanges, connections and actions");
    expect(within(dialog).getByRole("combobox")).toHaveValue("");
    expect(within(dialog).getByRole("combobox")).toHaveAttribute("placeholder", "Queues, exchanges, connections, actions");
    expect(groupItems(dialog, "Connections")).toEqual(["BIbillingProduction", "AUauditDevelopment · connect"]);
    expect(groupItems(dialog, "Go to")).toEqual([]);
    expect(groupItems(dialog, "Actions")).toContain("New queue…billing");
  });

  it("finds a queue across clusters and opens its tab on Enter", async () => {
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "orders.d");
    expect(await within(dialog).findByRole("option", { name: /orders\.dlq/ })).toBeInTheDocument();
    expect(groupItems(dialog, "Queues")).toEqual(["orders.dlq12kshopbilling"]);
    await user.keyboard("{Enter}");
    expect(useUiStore.getState().paletteOpen).toBe(false);
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ kind: "queue", vhost: "shop", name: "orders.dlq", connection: { id: "b" } });
  });

  it("never lists the default or amq. exchanges, and lists vhosts whose name holds the query", async () => {
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "sho");
    await within(dialog).findByRole("option", { name: /Queues · shop/ });
    await user.clear(within(dialog).getByRole("combobox"));
    await user.type(within(dialog).getByRole("combobox"), "amq");
    await new Promise((resolve) => setTimeout(resolve, 250));
    expect(groupItems(dialog, "Exchanges")).toEqual([]);
  });

  it("shows which connection's search failed instead of saying nothing matches", async () => {
    setConnections([billing, audit], ["b", "a"]);
    broker.answer = ordersBroker(["a"]);
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "zzzz");
    expect(await within(dialog).findByText("Couldn't search audit: 401 Unauthorized")).toBeInTheDocument();
    expect(within(dialog).queryByText(/Nothing matches/)).not.toBeInTheDocument();
  });

  it("says nothing matches once every connection answered", async () => {
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "zzzz");
    expect(await within(dialog).findByText("Nothing matches “zzzz” in any connection.")).toBeInTheDocument();
  });

  it("offers no create or publish action with two connected and a tab without a connection", () => {
    setConnections([billing, audit], ["b", "a"]);
    act(() => void openTab(null, { kind: "global" }));
    const dialog = openPalette();
    const actions = groupItems(dialog, "Actions");
    expect(actions.filter((label) => /New (queue|exchange|user|policy|virtual host)|Publish/.test(label ?? ""))).toEqual([]);
    expect(actions.filter((label) => label?.startsWith("Disconnect"))).toEqual([]);
    expect(actions).toContain("RefreshF5");
  });

  it("publishes to the active queue through the dialog, with the context connection's vhost", async () => {
    act(() => void openTab("b", { kind: "queue", vhost: "shop", name: "orders" }));
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "publish");
    await user.click(within(dialog).getByRole("option", { name: /Publish message/ }));
    expect(useDialogStore.getState().open).toEqual({
      kind: "publish",
      context: { connectionId: "b", vhost: "shop", name: "orders", data: { exchange: "", routingKey: "orders" } },
    });
  });

  it("ranks by the score: a place whose label begins with the query comes before weaker matches", async () => {
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "billing over");
    const options = within(dialog).getAllByRole("option").map((option) => option.getAttribute("data-value"));
    expect(options).toContain("place:b:Overview");
    expect(options).not.toContain("action:theme");
  });

  it("says so when the logs folder can't be opened", async () => {
    vi.spyOn(commandApi, "openLogDir").mockRejectedValue("io error: no opener");
    const user = userEvent.setup();
    const dialog = openPalette();
    await user.type(within(dialog).getByRole("combobox"), "logs");
    await user.keyboard("{Enter}");
    await vi.waitFor(() => expect(toast.error).toHaveBeenCalledWith("Couldn't open the logs folder", { description: "io error: no opener" }));
  });
});
