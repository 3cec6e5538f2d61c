import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import type { Tab } from "../../shell/tabs/tab";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { connectProfiles, fakeBroker, profile, refuse } from "../../test/fakeBroker";
import ExchangeView from "./ExchangeView";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const tab = (name: string, view: string | null = "bindings"): Tab => ({
  id: `exchange-${name}`,
  kind: "exchange",
  connection: { id: "c1", name: "Billing", summary: "" },
  vhost: "shop",
  name,
  section: null,
  view,
  focus: null,
});

const binding = (routing_key: string, properties_key: string) => ({
  source: "orders",
  vhost: "shop",
  destination: "eu",
  destination_type: "queue",
  routing_key,
  arguments: {},
  properties_key,
});

function broker(refuseUnbind = false) {
  return fakeBroker(({ method, path }) => {
    if (method === "DELETE") return refuseUnbind ? refuse("Not allowed") : null;
    if (path.startsWith("exchanges/shop/orders?")) return { name: "orders", vhost: "shop", type: "topic", durable: true, arguments: {} };
    if (path.startsWith("exchanges/shop/amq.default?")) return { name: "", vhost: "shop", type: "direct", durable: true };
    if (path === "exchanges/shop/orders/bindings/source") return [binding("orders.*.created", "orders.%2A.created"), binding("a+b", "a%2Bb"), binding("#", "%23"), binding("", "~")];
    if (path === "exchanges/shop//bindings/source") return [{ ...binding("eu", "eu"), source: "" }];
    if (path === "exchanges/shop/orders/bindings/destination") return [];
    return null;
  });
}

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useTabsStore.setState({ tabs: [], activeTabId: null });
});
afterEach(() => dropLive(""));

describe("ExchangeView", () => {
  it("unbinds the chosen binding with its properties key as the broker gave it", async () => {
    const fake = broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<ExchangeView tab={tab("orders")} shown active />);
    const table = await screen.findByRole("grid", { name: "Bindings from this exchange" });
    const user = userEvent.setup({ delay: null });
    const row = within(table).getByText("a+b").closest("tr")!;
    await user.click(within(row).getByRole("button", { name: "Unbind" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Unbind orders from queue eu (routing key a+b)? Messages stop flowing through it.");
    await user.click(within(dialog).getByRole("button", { name: "Unbind" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Binding removed"));
    expect(fake.writes().map((call) => `${call.method} ${call.path}`)).toEqual(["DELETE bindings/shop/e/orders/q/eu/a%252Bb"]);
    expect(screen.getByText("This exchange → destinations (4)")).toBeInTheDocument();
  });

  it("says why a binding could not be removed", async () => {
    broker(true);
    connectProfiles(profile("c1"));
    renderWithConfirm(<ExchangeView tab={tab("orders")} shown active />);
    const table = await screen.findByRole("grid", { name: "Bindings from this exchange" });
    const user = userEvent.setup({ delay: null });
    await user.click(within(within(table).getByText("orders.*.created").closest("tr")!).getByRole("button", { name: "Unbind" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Unbind" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not remove the binding: Not allowed"));
  });

  it("offers no writes on a read-only profile", async () => {
    broker();
    connectProfiles(profile("c1", { readOnly: true }));
    renderWithConfirm(<ExchangeView tab={tab("orders")} shown active />);
    const table = await screen.findByRole("grid", { name: "Bindings from this exchange" });
    await within(table).findByText("a+b");
    expect(within(table).queryByRole("button", { name: "Unbind" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add binding" })).toBeNull();
    expect(screen.queryByRole("button", { name: "More" })).toBeNull();
  });

  it("shows the default exchange without incoming bindings or a More menu", async () => {
    const fake = broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<ExchangeView tab={tab("", "elsewhere")} shown active />);
    expect(await screen.findByText("(default)")).toBeInTheDocument();
    await waitFor(() => expect(fake.calls.map((call) => call.path)).toContain("exchanges/shop//bindings/source"));
    expect(screen.getByText("n/a")).toBeInTheDocument();
    expect(fake.calls.some((call) => call.path.includes("bindings/destination"))).toBe(false);
    expect(screen.queryByRole("button", { name: "More" })).toBeNull();
    expect(screen.getByText("No arguments.")).toBeInTheDocument();
  });

  it("suggests the first binding's key with its wildcards as words on the publish view", async () => {
    broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<ExchangeView tab={tab("orders", "publish")} shown active />);
    expect(await screen.findByDisplayValue("orders.test.created")).toBeInTheDocument();
  });

  it("switches the tab's view from the segmented control", async () => {
    broker();
    connectProfiles(profile("c1"));
    useTabsStore.setState({ tabs: [tab("orders", "overview")], activeTabId: "exchange-orders" });
    renderWithConfirm(<ExchangeView tab={tab("orders", "overview")} shown active />);
    const user = userEvent.setup({ delay: null });
    await user.click(await screen.findByRole("button", { name: "Bindings" }));
    expect(useTabsStore.getState().tabs[0].view).toBe("bindings");
  });
});
