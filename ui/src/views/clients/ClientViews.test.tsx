import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import type { Tab } from "../../shell/tabs/tab";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { connectProfiles, fakeBroker, profile, refuse } from "../../test/fakeBroker";
import ChannelsView from "./ChannelsView";
import ConnectionsView from "./ConnectionsView";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const tab = (kind: "connections" | "channels", focus: unknown = null): Tab => ({
  id: `${kind}-tab`,
  kind,
  connection: { id: "c1", name: "Billing", summary: "" },
  vhost: null,
  name: null,
  section: null,
  view: null,
  focus,
});

const connections = [
  { name: "127.0.0.1:4001 -> 127.0.0.1:5672", user_provided_name: "billing-app", state: "running", channels: 2, user: "app", vhost: "shop" },
  { name: "127.0.0.1:4002 -> 127.0.0.1:5672", user_provided_name: "", client_properties: { connection_name: "" }, state: "blocked", channels: 1 },
  { name: "[::1]:4003 -> [::1]:5672", client_properties: { connection_name: "audit", product: "RabbitMQ", version: "0.11.0" }, state: "running" },
];

function broker(failClose?: string) {
  return fakeBroker(({ method, path }) => {
    if (method === "DELETE" && failClose !== undefined && path === `connections/${encodeURIComponent(failClose)}`) refuse("Object Not Found");
    if (method === "GET" && path.startsWith("connections?")) return { items: connections, filtered_count: 3, total_count: 3, page_count: 1 };
    if (method === "GET" && path.startsWith("connections/")) return [{ name: "x (1)", number: 1, prefetch_count: 0 }];
    if (method === "GET" && path.startsWith("channels?")) {
      return { items: [{ name: "[::1]:4003 -> [::1]:5672 (1)", number: 1, confirm: true, state: "flow", connection_details: { name: "[::1]:4003 -> [::1]:5672" } }] };
    }
    return null;
  });
}

async function showConnections(flags = {}, focus: unknown = null) {
  connectProfiles(profile("c1", flags));
  renderWithConfirm(<ConnectionsView tab={tab("connections", focus)} shown active />);
  const grid = await screen.findByRole("grid", { name: "Connections" });
  await within(grid).findByText("billing-app");
  return { grid, user: userEvent.setup({ delay: null }) };
}

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useTabsStore.setState({ tabs: [], activeTabId: null });
});
afterEach(() => dropLive(""));

describe("ConnectionsView", () => {
  it("warns of blocked connections, names blank clients by their address and sorts by the received rate", async () => {
    const fake = broker();
    const { grid } = await showConnections();
    expect(screen.getByText("1 blocked.").closest("[data-slot=banner]")).toHaveTextContent(
      "1 blocked. The broker holds their publishers back: check memory and disk alarms on the nodes.",
    );
    expect(within(grid).getAllByText("127.0.0.1:4002 -> 127.0.0.1:5672")).toHaveLength(2);
    expect(within(grid).getByText("RabbitMQ 0.11.0")).toBeInTheDocument();
    expect(fake.calls[0].path).toMatch(/&sort=recv_oct_details\.rate&sort_reverse=true$/);
  });

  it("closes three connections one at a time, with one error toast and the count of the others", async () => {
    const fake = broker("127.0.0.1:4002 -> 127.0.0.1:5672");
    const { grid, user } = await showConnections();
    await user.click(within(grid).getByText("billing-app"));
    await user.keyboard("{Control>}a{/Control}");
    fireEvent.contextMenu(within(grid).getByText("audit"));
    await user.click(await screen.findByRole("menuitem", { name: "Close connections…" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("This closes 3 connections.");
    await user.click(within(dialog).getByRole("button", { name: "Close connection" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("2 connections closed"));
    expect(toast.error).toHaveBeenCalledTimes(1);
    expect(toast.error).toHaveBeenCalledWith("Could not close 127.0.0.1:4002 -> 127.0.0.1:5672", { description: "Object Not Found" });
    expect(fake.writes().map((call) => call.path)).toEqual([
      "connections/127.0.0.1%3A4001%20-%3E%20127.0.0.1%3A5672",
      "connections/127.0.0.1%3A4002%20-%3E%20127.0.0.1%3A5672",
      "connections/%5B%3A%3A1%5D%3A4003%20-%3E%20%5B%3A%3A1%5D%3A5672",
    ]);
  });

  it("asks for the client name on a guarded profile, and for the address when the client name is blank", async () => {
    broker();
    const { grid, user } = await showConnections({ typedConfirmation: true, environment: "production" });
    await user.click(within(grid).getAllByText("127.0.0.1:4002 -> 127.0.0.1:5672")[0]);
    await user.click(within(screen.getByRole("complementary", { name: "Connection" })).getByRole("button", { name: "Close" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Type 127.0.0.1:4002 -> 127.0.0.1:5672 to confirm");
    expect(within(dialog).getByRole("button", { name: "Close connection" })).toBeDisabled();
  });

  it("disables the close entries and shows no Close button on a read-only profile", async () => {
    broker();
    const { grid } = await showConnections({ readOnly: true });
    expect(within(screen.getByRole("complementary", { name: "Connection" })).queryByRole("button", { name: "Close" })).toBeNull();
    fireEvent.contextMenu(within(grid).getByText("audit"));
    expect(await screen.findByRole("menuitem", { name: "Close connection…" })).toHaveAttribute("data-disabled");
  });

  it("opens a row's channels in the channels tab focused on its name", async () => {
    broker();
    const { grid, user } = await showConnections();
    await user.dblClick(within(grid).getByText("audit"));
    expect(useTabsStore.getState().tabs.map((entry) => [entry.kind, entry.focus])).toEqual([["channels", "[::1]:4003 -> [::1]:5672"]]);
  });
});

describe("ChannelsView", () => {
  it("filters by a focused IPv6 connection's name as literal text", async () => {
    const fake = broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<ChannelsView tab={tab("channels", "[::1]:4003 -> [::1]:5672")} shown active />);
    const grid = await screen.findByRole("grid", { name: "Channels" });
    await within(grid).findByText("[::1]:4003 -> [::1]:5672");
    expect(screen.getByPlaceholderText("Filter by connection (regex ok)")).toHaveValue("\\[::1\\]:4003 -> \\[::1\\]:5672");
    expect(fake.calls[0].path).toContain("&name=%5C%5B%3A%3A1%5C%5D%3A4003%20-%3E%20%5C%5B%3A%3A1%5C%5D%3A5672&use_regex=true&sort=messages_unacknowledged&sort_reverse=true");
    const inspector = screen.getByRole("complementary", { name: "Channel" });
    expect(inspector).toHaveTextContent("Channel 1");
    expect(within(inspector).getByText("C")).toHaveAttribute("title", "publisher confirms");
  });
});
