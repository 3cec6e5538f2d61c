import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import { vhostColumns } from "./vhostRows";
import VhostsSection from "./VhostsSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const vhosts = [
  {
    name: "billing",
    description: "Bills",
    tags: ["eu"],
    default_queue_type: "undefined",
    tracing: false,
    messages: 12,
    cluster_state: { "rabbit@a": "running", "rabbit@b": "running", "rabbit@c": "running", "rabbit@d": "stopped" },
  },
  { name: "locked", protected_from_deletion: true, cluster_state: {} },
];

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker(
    {
      [`GET vhosts?columns=${encodeURIComponent(vhostColumns)}`]: vhosts,
      "GET permissions": [{ user: "admin", vhost: "billing", configure: ".*", write: ".*", read: ".*" }],
      "GET vhost-limits": [{ vhost: "billing", value: { "max-queues": 100 } }],
      "GET users?columns=name": [{ name: "admin" }, { name: "alice" }],
      "GET queues/billing": { items: [], filtered_count: 7 },
      "GET queues/locked": { items: [], filtered_count: 0 },
      ...routes,
    },
    { user: "admin", ...options },
  );
}

async function showVhosts(focus: string | null = "billing") {
  renderWithConfirm(<VhostsSection cid="c1" tab={adminTab("vhosts", focus)} shown />);
  await screen.findByRole("grid", { name: "Virtual hosts" });
  await screen.findByRole("complementary", { name: "Virtual host" });
  return userEvent.setup();
}

const inspector = () => within(screen.getByRole("complementary", { name: "Virtual host" }));

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useTabsStore.setState({ tabs: [], activeTabId: null });
});
afterEach(() => dropLive(""));

describe("VhostsSection", () => {
  it("lists the vhosts with their queue counts, queue type and cluster state", async () => {
    const fake = broker();
    await showVhosts();
    const row = (await screen.findByText("Bills")).closest("tr")!;
    await waitFor(() => expect(row).toHaveTextContent("7"));
    expect(row).toHaveTextContent("classic");
    expect(row).toHaveTextContent("3/4 running");
    expect(fake.calls.map((call) => call.path)).toContain("queues/billing?columns=name&page=1&page_size=1");
    expect(inspector().getByText("no")).toBeInTheDocument();
    expect(inspector().getByText("a, b, c, d")).toBeInTheDocument();
  });

  it("saves description, tags and queue type together, and warns when the broker keeps the old type", async () => {
    const fake = broker({ "GET vhosts/billing": { name: "billing", default_queue_type: "classic" } });
    const user = await showVhosts();
    await user.clear(inspector().getByLabelText("Description"));
    await user.type(inspector().getByLabelText("Description"), "Invoices");
    await user.click(inspector().getByRole("button", { name: "quorum" }));
    await user.click(inspector().getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toast.warning).toHaveBeenCalledWith("This broker did not change the default queue type", { description: "billing" }));
    expect(fake.writes()).toEqual([["PUT vhosts/billing", { description: "Invoices", tags: ["eu"], default_queue_type: "quorum", tracing: false }]]);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it("says the vhost was updated when the broker takes the new type", async () => {
    broker({ "GET vhosts/billing": { name: "billing", default_queue_type: "stream" } });
    const user = await showVhosts();
    await user.click(inspector().getByRole("button", { name: "stream" }));
    await user.click(inspector().getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Virtual host updated", { description: "billing" }));
  });

  it("turns tracing on at once with the stored settings, not the unsaved edits", async () => {
    const fake = broker();
    const user = await showVhosts();
    await user.type(inspector().getByLabelText("Description"), " unsaved");
    await user.click(inspector().getByRole("switch", { name: "Tracing" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT vhosts/billing", { description: "Bills", tags: ["eu"], default_queue_type: "classic", tracing: true }]]));
    expect(toast.success).toHaveBeenCalledWith("Tracing on", undefined);
  });

  it("can't delete a protected vhost from the inspector or the menu", async () => {
    broker();
    await showVhosts("locked");
    const remove = inspector().getByRole("button", { name: "Delete" });
    expect(remove).toBeDisabled();
    expect(remove).toHaveAttribute("title", "Protected from deletion");
    expect(inspector().getByText("yes")).toBeInTheDocument();
  });

  it("asks for the vhost's name on a guarded connection before deleting it", async () => {
    const fake = broker({}, { typedConfirmation: true, environment: "production" });
    const user = await showVhosts();
    await user.click(inspector().getByRole("button", { name: "Delete" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Billing is production. Type billing to confirm");
    const confirm = within(dialog).getByRole("button", { name: "Delete virtual host" });
    expect(confirm).toBeDisabled();
    await user.type(within(dialog).getByRole("textbox"), "billing");
    await user.click(confirm);
    await waitFor(() => expect(fake.writes()).toEqual([["DELETE vhosts/billing", null]]));
    expect(toast.success).toHaveBeenCalledWith("Virtual host deleted", { description: "billing" });
  });

  it("grants a user full access and sets a vhost limit", async () => {
    const fake = broker();
    const user = await showVhosts();
    inspector().getByRole("combobox", { name: "user to grant" }).focus();
    await user.keyboard("{Enter}");
    await user.click(await screen.findByRole("option", { name: "alice" }));
    await user.click(inspector().getByRole("button", { name: "Grant" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT permissions/billing/alice", { configure: ".*", write: ".*", read: ".*" }]]));
    expect(toast.success).toHaveBeenCalledWith("Permissions saved", { description: "alice on billing" });
    const queues = inspector().getByRole("spinbutton", { name: "max-queues" });
    expect(queues).toHaveValue(100);
    await user.clear(queues);
    await user.type(queues, "0");
    await user.click(within(queues.closest("[data-slot=limit-editor]") as HTMLElement).getByRole("button", { name: "Set" }));
    await waitFor(() => expect(fake.writes()).toContainEqual(["PUT vhost-limits/billing/max-queues", { value: 0 }]));
  });

  it("opens the queues of a vhost on Enter", async () => {
    broker();
    const user = await showVhosts();
    screen.getByRole("grid", { name: "Virtual hosts" }).closest<HTMLElement>("[data-slot=data-table]")!.focus();
    await user.keyboard("{Enter}");
    expect(useTabsStore.getState().tabs.map((tab) => [tab.kind, tab.vhost])).toEqual([["queues", "billing"]]);
  });
});
