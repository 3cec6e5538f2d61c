import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { useDialogStore } from "../../shell/dialogs/dialogStore";
import type { Tab } from "../../shell/tabs/tab";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { connectProfiles, fakeBroker, profile, refuse, type BrokerCall } from "../../test/fakeBroker";
import QueuesView from "./QueuesView";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const tab = (extra: Partial<Tab> = {}): Tab => ({
  id: "queues-tab",
  kind: "queues",
  connection: { id: "c1", name: "Billing", summary: "" },
  vhost: "shop",
  name: null,
  section: null,
  view: null,
  focus: null,
  ...extra,
});

const queues = [
  { name: "orders", vhost: "shop", type: "classic", messages: 7, messages_ready: 7, consumers: 0, durable: true },
  { name: "empty", vhost: "shop", type: "quorum", messages: 0, messages_ready: 0, consumers: 1 },
  { name: "events", vhost: "shop", type: "stream", messages: 90, messages_ready: 90, consumers: 0 },
  { name: "audit", vhost: "shop", type: "classic", messages: 2, messages_ready: 2, consumers: 0 },
];

function broker(answer: (call: BrokerCall) => unknown = () => undefined) {
  return fakeBroker((call) => {
    const given = answer(call);
    if (given !== undefined) return given;
    if (call.method === "GET" && call.path.startsWith("queues/shop?")) return { items: queues, page: 1, page_count: 1, filtered_count: 4, total_count: 4 };
    return null;
  });
}

async function show(flags = {}, extra: Partial<Tab> = {}) {
  connectProfiles(profile("c1", flags));
  renderWithConfirm(<QueuesView tab={tab(extra)} shown active />);
  const grid = await screen.findByRole("grid", { name: "Queues" });
  await within(grid).findByText("orders");
  return { grid, user: userEvent.setup({ delay: null }) };
}

const row = (grid: HTMLElement, name: string) => within(grid).getByText(name).closest("tr")!;
const openDialog = () => useDialogStore.getState().open;

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useDialogStore.setState({ open: null });
  useTabsStore.setState({ tabs: [], activeTabId: null });
});
afterEach(() => dropLive(""));

describe("QueuesView", () => {
  it("asks the broker for the page, sorted by total descending, and shows the features", async () => {
    const fake = broker();
    const { grid } = await show();
    expect(fake.calls[0].path).toBe(
      "queues/shop?page=1&page_size=500&columns=name%2Cvhost%2Ctype%2Cstate%2Cdurable%2Cauto_delete%2Cexclusive%2Cmessages%2Cmessages_ready%2Cmessages_unacknowledged%2Cconsumers%2Cmessage_stats.publish_details.rate%2Cmessage_stats.deliver_get_details.rate%2Cmessage_stats.ack_details.rate%2Cpolicy%2Carguments%2Cmemory%2Cnode%2Cleader&sort=messages&sort_reverse=true",
    );
    expect(within(row(grid, "orders")).getByText("D")).toHaveAttribute("title", "durable");
    expect(screen.queryByRole("columnheader", { name: "vhost" })).toBeNull();
    expect(document.querySelector("[data-slot=list-count-scope]")).toHaveTextContent("vhost shop");
  });

  describe("the Delete key", () => {
    it("opens the purge dialog for one queue with ready messages", async () => {
      broker();
      const { grid, user } = await show();
      await user.click(row(grid, "orders"));
      fireEvent.keyDown(grid.parentElement!, { key: "Delete" });
      expect(openDialog()).toEqual({ kind: "purge-queue", context: { connectionId: "c1", vhost: "shop", name: "orders" } });
    });

    it.each([
      ["a stream", ["events"], {}],
      ["an empty queue", ["empty"], {}],
      ["several queues", ["orders", "audit"], {}],
      ["a read-only profile", ["orders"], { readOnly: true }],
    ])("does nothing for %s", async (_case, names, flags) => {
      broker();
      const { grid, user } = await show(flags);
      await user.click(row(grid, names[0]));
      for (const name of names.slice(1)) {
        await user.keyboard("{Control>}");
        await user.click(row(grid, name));
        await user.keyboard("{/Control}");
      }
      if (names.length > 1) expect(screen.getByRole("complementary", { name: "Selection" })).toHaveTextContent(`${names.length} queues selected`);
      fireEvent.keyDown(grid.parentElement!, { key: "Delete" });
      expect(openDialog()).toBeNull();
    });

    it("does nothing while typing in the filter", async () => {
      broker();
      const { grid, user } = await show();
      await user.click(row(grid, "orders"));
      const filter = screen.getByPlaceholderText("Filter by name (regex ok)");
      fireEvent.keyDown(filter, { key: "Delete" });
      expect(openDialog()).toBeNull();
    });
  });

  it("deletes several queues behind the typed name, reporting each failure alone", async () => {
    const fake = broker((call) => (call.method === "DELETE" && call.path === "queues/shop/audit" ? refuse("Not found") : undefined));
    const { grid, user } = await show({ typedConfirmation: true, environment: "production" });
    await user.click(row(grid, "orders"));
    await user.keyboard("{Shift>}");
    await user.click(row(grid, "audit"));
    await user.keyboard("{/Shift}");
    expect(screen.getByRole("complementary", { name: "Selection" })).toHaveTextContent("4 queues selected");
    fireEvent.contextMenu(row(grid, "audit"));
    await user.click(await screen.findByRole("menuitem", { name: "Delete 4 queues…" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("This deletes 4 queues with their messages: orders, empty, events, audit.");
    await user.type(within(dialog).getByRole("textbox"), "Broker c1");
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Deleted 3 queues"));
    expect(fake.writes().map((call) => `${call.method} ${call.path}`)).toEqual([
      "DELETE queues/shop/orders",
      "DELETE queues/shop/empty",
      "DELETE queues/shop/events",
      "DELETE queues/shop/audit",
    ]);
    expect(toast.error).toHaveBeenCalledTimes(1);
    expect(toast.error).toHaveBeenCalledWith("Could not delete audit", { description: "Not found" });
  });

  it("keeps the rows under a filter the broker refuses, saying they are not its result", async () => {
    broker((call) => (call.path.includes("name=(") ? refuse("Pagination parameters are invalid") : undefined));
    const { grid, user } = await show();
    await user.type(screen.getByPlaceholderText("Filter by name (regex ok)"), "(");
    const failure = await screen.findByText("Pagination parameters are invalid");
    expect(failure.closest("[data-slot=list-failure]")).toHaveTextContent("The rows below are from before this change, not its result.");
    expect(within(grid).getByText("orders")).toBeInTheDocument();
  });

  it("narrows the page locally with the toggles and counts the narrowed rows", async () => {
    broker();
    const { grid, user } = await show();
    await user.click(screen.getByRole("button", { name: "Without consumers" }));
    await user.click(screen.getByRole("button", { name: "quorum" }));
    expect(await screen.findByText("No queues match. Clear the filter or the toggles.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "classic" }));
    await waitFor(() => expect(within(grid).queryByText("events")).toBeNull());
    expect(screen.getByText("of 4 on this page")).toBeInTheDocument();
  });

  it("offers no writes on a read-only profile", async () => {
    broker();
    const { grid, user } = await show({ readOnly: true });
    expect(screen.queryByRole("button", { name: "New queue" })).toBeNull();
    fireEvent.contextMenu(row(grid, "orders"));
    for (const name of ["Move messages…", "Purge…", "Delete queue…"]) expect(await screen.findByRole("menuitem", { name })).toHaveAttribute("data-disabled");
    await user.keyboard("{Escape}");
    const inspector = screen.getByRole("complementary", { name: "Queue" });
    expect(within(inspector).queryByRole("button", { name: "Purge…" })).toBeNull();
    expect(within(inspector).queryByRole("button", { name: "Delete…" })).toBeNull();
  });

  it("starts the streams tab on streams, sorted by type descending", async () => {
    const fake = broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<QueuesView tab={tab({ kind: "streams", id: "streams-tab" })} shown active />);
    const grid = await screen.findByRole("grid", { name: "Streams" });
    await within(grid).findByText("events");
    expect(within(grid).queryByText("orders")).toBeNull();
    expect(fake.calls[0].path).toContain("&sort=type&sort_reverse=true");
    expect(screen.getByRole("button", { name: "New stream" })).toBeInTheDocument();
  });
});
