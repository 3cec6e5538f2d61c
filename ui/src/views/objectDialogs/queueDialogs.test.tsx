import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { stubResizeObserver } from "../../test/resizeObserver";
import { connectProfiles, fakeBroker, profile, refuse, type BrokerCall } from "../../test/fakeBroker";
import CreateQueueDialog from "./CreateQueueDialog";
import DeleteQueueDialog from "./DeleteQueueDialog";
import PurgeQueueDialog from "./PurgeQueueDialog";


vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

beforeEach(() => {
  stubResizeObserver();
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
  connectProfiles(profile("c1"), profile("ro", { readOnly: true }), profile("prod", { environment: "production", typedConfirmation: true }));
  useTabsStore.getState().closeAllTabs();
});
afterEach(() => dropLive(""));

/** A broker with the vhosts "/" and "staging", and the queues given (GET of one answers it). */
function broker(queues: Record<string, object> = {}, extra?: (call: BrokerCall) => unknown) {
  return fakeBroker((call) => {
    const answer = extra?.(call);
    if (answer !== undefined) return answer;
    if (call.path === "vhosts?columns=name") return [{ name: "staging" }, { name: "/" }];
    const queue = /^queues\/([^/]+)\/([^/?]+)$/.exec(call.path);
    if (call.method === "GET" && queue) return queues[decodeURIComponent(queue[2])] ?? refuse("Object Not Found");
    if (/^queues\/[^/]+\/[^/]+\/bindings$/.test(call.path)) return [{}, {}, {}];
    return null;
  });
}

describe("CreateQueueDialog", () => {
  const open = (context: object = {}) => {
    const onClose = vi.fn();
    render(<CreateQueueDialog context={{ connectionId: "c1", ...context }} onClose={onClose} />);
    return onClose;
  };

  it("creates a stream durable and not auto-deleted, opens its tab and refreshes what lists it", async () => {
    const { writes } = broker();
    const onClose = open({ data: { type: "stream" } });
    expect(screen.getByRole("heading", { name: "New stream" })).toBeInTheDocument();
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByLabelText("Name"), "  events.log  ");
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Virtual host" })).toHaveTextContent("/"));
    await user.click(screen.getByRole("button", { name: "Create stream" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(writes()).toEqual([
      { method: "PUT", path: "queues/%2F/events.log", body: { durable: true, auto_delete: false, arguments: { "x-queue-type": "stream" } } },
    ]);
    expect(toast.success).toHaveBeenCalledWith("Created stream events.log", { description: "/" });
    expect(useTabsStore.getState().tabs.map((tab) => [tab.kind, tab.vhost, tab.name])).toEqual([["queue", "/", "events.log"]]);
  });

  it("sends a classic queue's switches and parsed arguments, dropping quorum-only rows on the type change", async () => {
    const { writes } = broker();
    const onClose = open({ vhost: "staging" });
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByLabelText("Name"), "jobs");
    await user.click(screen.getByRole("button", { name: "Custom" }));
    await user.type(screen.getByRole("textbox", { name: "Argument name" }), "x-custom");
    await user.type(screen.getByRole("textbox", { name: "x-custom value" }), "007");
    screen.getByRole("combobox", { name: "Add a common argument" }).focus();
    await user.keyboard("{Enter}");
    await user.click(within(screen.getByRole("listbox")).getByText("Delivery limit"));
    expect(screen.getByRole("textbox", { name: "x-delivery-limit value" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "classic" }));
    expect(screen.queryByRole("textbox", { name: "x-delivery-limit value" })).toBeNull();
    await user.click(screen.getAllByRole("switch")[0]);
    await user.click(screen.getByRole("button", { name: "Create queue" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(writes()[0]).toEqual({
      method: "PUT",
      path: "queues/staging/jobs",
      body: { durable: false, auto_delete: false, arguments: { "x-queue-type": "classic", "x-custom": 7 } },
    });
  });

  it.each([
    ["", [], "Give the queue a name."],
    ["amq.jobs", [], "Names starting with amq. are reserved by the broker."],
    ["jobs", ["1.5"], "x-message-ttl takes a whole number"],
  ])("refuses %j with %j and sends nothing", async (name, ttl, error) => {
    const { writes, calls } = broker();
    open();
    const user = userEvent.setup({ delay: null });
    if (name) await user.type(screen.getByLabelText("Name"), name);
    if (ttl.length) {
      screen.getByRole("combobox", { name: "Add a common argument" }).focus();
      await user.keyboard("{Enter}");
      await user.click(within(screen.getByRole("listbox")).getByText("Message TTL"));
      await user.type(screen.getByRole("textbox", { name: "x-message-ttl value" }), ttl[0]);
    }
    await user.click(screen.getByRole("button", { name: "Create queue" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(error);
    expect(writes()).toEqual([]);
    expect(calls.filter((call) => call.path.startsWith("queues/"))).toEqual([]);
  });

  it("says the queue exists instead of declaring it again", async () => {
    const { writes } = broker({ jobs: { name: "jobs" } });
    open();
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByLabelText("Name"), "jobs");
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Virtual host" })).toHaveTextContent("/"));
    await user.click(screen.getByRole("button", { name: "Create queue" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("A queue named jobs already exists in /.");
    expect(writes()).toEqual([]);
  });

  it("shows the broker's refusal and stays open", async () => {
    broker({}, (call) => (call.method === "PUT" ? refuse("PRECONDITION_FAILED - invalid arg") : undefined));
    const onClose = open();
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByLabelText("Name"), "jobs");
    await user.click(screen.getByRole("button", { name: "Create queue" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("PRECONDITION_FAILED - invalid arg");
    expect(onClose).not.toHaveBeenCalled();
  });

  it("can't create on a read-only connection", () => {
    broker();
    render(<CreateQueueDialog context={{ connectionId: "ro" }} onClose={vi.fn()} />);
    expect(screen.getByText("This connection is read-only.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Create queue" })).toBeDisabled();
  });
});

describe("DeleteQueueDialog", () => {
  it("waits for the exact name on a guarded connection, sends the chosen conditions and closes the queue's tab", async () => {
    const { writes } = broker({ orders: { messages: 1204, consumers: 2 } });
    useTabsStore.getState().open({ kind: "queue", connection: { id: "prod", name: "Broker prod", summary: "" }, vhost: "/", name: "orders" });
    const onClose = vi.fn();
    render(<DeleteQueueDialog context={{ connectionId: "prod", vhost: "/", name: "orders" }} onClose={onClose} />);
    await waitFor(() => expect(screen.getByText("1,204")).toBeInTheDocument());
    expect(screen.getByText(/3 bindings are removed/)).toBeInTheDocument();
    expect(screen.getByText("2 consumers")).toBeInTheDocument();
    const button = screen.getByRole("button", { name: "Delete queue" });
    expect(button).toBeDisabled();
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByRole("textbox", { name: "Type orders to confirm" }), "orders ");
    expect(button).toBeDisabled();
    await user.keyboard("{Backspace}");
    await user.click(screen.getByRole("checkbox", { name: "Only if empty" }));
    await user.click(screen.getByRole("checkbox", { name: "Only if it has no consumers" }));
    await user.click(button);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(writes()).toEqual([{ method: "DELETE", path: "queues/%2F/orders?if-empty=true&if-unused=true", body: null }]);
    expect(toast.success).toHaveBeenCalledWith("Queue deleted", { description: "orders" });
    expect(useTabsStore.getState().tabs).toEqual([]);
  });

  it("keeps the dialog after a refusal", async () => {
    broker({ orders: { messages: 3 } }, (call) => (call.method === "DELETE" ? refuse("PRECONDITION_FAILED - queue not empty") : undefined));
    const onClose = vi.fn();
    render(<DeleteQueueDialog context={{ connectionId: "c1", vhost: "/", name: "orders" }} onClose={onClose} />);
    await userEvent.setup({ delay: null }).click(screen.getByRole("button", { name: "Delete queue" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Delete failed", { description: "PRECONDITION_FAILED - queue not empty" }));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Delete queue" })).toBeEnabled();
  });
});

describe("PurgeQueueDialog", () => {
  it("purges the ready messages", async () => {
    const { writes } = broker({ orders: { messages_ready: 1, type: "classic" } });
    const onClose = vi.fn();
    render(<PurgeQueueDialog context={{ connectionId: "c1", vhost: "/", name: "orders" }} onClose={onClose} />);
    const button = await screen.findByRole("button", { name: "Purge 1 message" });
    await userEvent.setup({ delay: null }).click(button);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(writes()).toEqual([{ method: "DELETE", path: "queues/%2F/orders/contents", body: null }]);
    expect(toast.success).toHaveBeenCalledWith("Queue purged", { description: "1 messages removed from orders" });
  });

  it("refuses a stream", async () => {
    broker({ log: { messages_ready: 10, type: "stream" } });
    render(<PurgeQueueDialog context={{ connectionId: "c1", vhost: "/", name: "log" }} onClose={vi.fn()} />);
    expect(await screen.findByText("Streams can't be purged; set a retention policy instead.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Purge 10 messages" })).toBeDisabled();
  });
});
