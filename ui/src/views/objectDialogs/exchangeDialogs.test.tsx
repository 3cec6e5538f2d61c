import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { connectProfiles, fakeBroker, profile, refuse, type BrokerCall } from "../../test/fakeBroker";
import { stubResizeObserver } from "../../test/resizeObserver";
import CreateBindingDialog from "./CreateBindingDialog";
import CreateExchangeDialog from "./CreateExchangeDialog";
import DeleteExchangeDialog from "./DeleteExchangeDialog";


vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));
vi.mock("../../shell/dialogs/safety", async (original) => ({
  ...(await original<typeof import("../../shell/dialogs/safety")>()),
  confirmDestructive: vi.fn(),
}));

beforeEach(() => {
  stubResizeObserver();
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
  connectProfiles(profile("c1"), profile("ro", { readOnly: true }), profile("prod", { environment: "production", typedConfirmation: true }));
  useTabsStore.getState().closeAllTabs();
});
afterEach(() => dropLive(""));

const exchanges = [
  { name: "", type: "direct" },
  { name: "events", type: "topic" },
  { name: "fan", type: "fanout" },
  { name: "match", type: "headers" },
];

function broker(extra?: (call: BrokerCall) => unknown) {
  return fakeBroker((call) => {
    const answer = extra?.(call);
    if (answer !== undefined) return answer;
    if (call.path === "vhosts?columns=name") return [{ name: "/" }, { name: "staging" }];
    if (call.path === "overview?columns=exchange_types") return {};
    if (call.path === "exchanges/%2F?columns=name%2Ctype") return exchanges;
    if (call.path === "queues/%2F?columns=name") return [{ name: "orders" }, { name: "audit" }];
    if (call.method === "GET" && call.path.startsWith("exchanges/")) return refuse("Object Not Found");
    return null;
  });
}

describe("CreateExchangeDialog", () => {
  it("offers the built-in types with topic chosen, and declares the exchange with its alternate", async () => {
    const { writes } = broker();
    const onClose = vi.fn();
    render(<CreateExchangeDialog context={{ connectionId: "c1" }} onClose={onClose} />);
    expect(screen.getByRole("combobox", { name: "Type" })).toHaveTextContent("topic");
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByLabelText("Name"), "billing.events");
    await user.type(screen.getByLabelText("Alternate exchange"), "billing.unrouted");
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Virtual host" })).toHaveTextContent("/"));
    await user.click(screen.getByRole("button", { name: "Create exchange" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(writes()).toEqual([
      {
        method: "PUT",
        path: "exchanges/%2F/billing.events",
        body: { type: "topic", durable: true, auto_delete: false, internal: false, arguments: { "alternate-exchange": "billing.unrouted" } },
      },
    ]);
    expect(toast.success).toHaveBeenCalledWith("Created exchange billing.events", { description: "topic · /" });
    expect(useTabsStore.getState().tabs.map((tab) => [tab.kind, tab.name])).toEqual([["exchange", "billing.events"]]);
  });

  it("says the exchange exists and sends nothing", async () => {
    const { writes } = broker((call) => (call.path === "exchanges/%2F/events" ? { name: "events" } : undefined));
    render(<CreateExchangeDialog context={{ connectionId: "c1", vhost: "/" }} onClose={vi.fn()} />);
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByLabelText("Name"), "events");
    await user.click(screen.getByRole("button", { name: "Create exchange" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("An exchange named events already exists in /.");
    expect(writes()).toEqual([]);
  });
});

describe("DeleteExchangeDialog", () => {
  it.each(["", "amq.topic"])("can't delete the built-in exchange %j", (name) => {
    broker();
    render(<DeleteExchangeDialog context={{ connectionId: "c1", vhost: "/", name }} onClose={vi.fn()} />);
    expect(screen.getByText(/exchanges are built in and cannot be deleted/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Delete exchange" })).toBeDisabled();
  });

  it("asks for the typed name on production, then deletes if unused and closes the exchange's tabs", async () => {
    const { writes } = broker();
    vi.mocked(confirmDestructive).mockResolvedValueOnce(false).mockResolvedValueOnce(true);
    useTabsStore.getState().open({ kind: "exchange", connection: { id: "prod", name: "", summary: "" }, vhost: "/", name: "events" });
    const onClose = vi.fn();
    render(<DeleteExchangeDialog context={{ connectionId: "prod", vhost: "/", name: "events" }} onClose={onClose} />);
    const user = userEvent.setup({ delay: null });
    await user.click(screen.getByRole("checkbox"));
    await user.click(screen.getByRole("button", { name: "Delete exchange" }));
    expect(writes()).toEqual([]);
    await user.click(screen.getByRole("button", { name: "Delete exchange" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(confirmDestructive).toHaveBeenCalledWith("prod", {
      title: "Delete exchange",
      guard: "events",
      message: "Delete exchange events in /? Its bindings go with it and messages published to it are dropped.",
      confirmLabel: "Delete",
    });
    expect(writes()).toEqual([{ method: "DELETE", path: "exchanges/%2F/events?if-unused=true", body: null }]);
    expect(useTabsStore.getState().tabs).toEqual([]);
  });

  it("deletes at once on an unguarded connection and shows a refusal in the dialog", async () => {
    broker((call) => (call.method === "DELETE" ? refuse("PRECONDITION_FAILED - exchange in use") : undefined));
    const onClose = vi.fn();
    render(<DeleteExchangeDialog context={{ connectionId: "c1", vhost: "/", name: "events" }} onClose={onClose} />);
    await userEvent.setup({ delay: null }).click(screen.getByRole("button", { name: "Delete exchange" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("PRECONDITION_FAILED - exchange in use");
    expect(confirmDestructive).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("CreateBindingDialog", () => {
  it("binds a headers exchange with x-match first, typed rows, and no routing key", async () => {
    const { writes } = broker();
    const onClose = vi.fn();
    render(<CreateBindingDialog context={{ connectionId: "c1", vhost: "/", data: { destination: "orders" } }} onClose={onClose} />);
    const user = userEvent.setup({ delay: null });
    await waitFor(() => expect(screen.getAllByRole("option", { name: "match" })).toHaveLength(1));
    await user.selectOptions(screen.getByRole("combobox", { name: "Source exchange" }), "match");
    expect(screen.getByText("headers exchange")).toBeInTheDocument();
    expect(screen.queryByRole("textbox", { name: "Routing key" })).toBeNull();
    await user.selectOptions(screen.getByRole("combobox", { name: "x-match" }), "any");
    await user.click(screen.getByRole("button", { name: "Add header" }));
    await user.click(screen.getByRole("button", { name: "Add header" }));
    const keys = screen.getAllByRole("textbox", { name: "Argument key" });
    await user.type(keys[0], "region");
    await user.type(screen.getAllByRole("textbox", { name: "Argument value" })[0], "eu");
    await user.type(keys[1], "tier");
    await user.selectOptions(screen.getAllByRole("combobox", { name: "Argument type" })[1], "number");
    await user.type(screen.getAllByRole("textbox", { name: "Argument value" })[1], "1e3");
    await user.click(screen.getByRole("button", { name: "Add binding" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(writes()).toEqual([
      {
        method: "POST",
        path: "bindings/%2F/e/match/q/orders",
        body: { routing_key: "", arguments: { "x-match": "any", region: "eu", tier: 1000 } },
      },
    ]);
    expect(toast.success).toHaveBeenCalledWith("Bound match to queue orders");
  });

  it("tries a topic key, names what blocks the button, and stops on a bad number", async () => {
    const { writes } = broker();
    render(<CreateBindingDialog context={{ connectionId: "c1", vhost: "/", data: { source: "events" } }} onClose={vi.fn()} />);
    const add = screen.getByRole("button", { name: "Add binding" });
    expect(add).toBeDisabled();
    expect(add.parentElement).toHaveAttribute("title", "Choose a destination.");
    expect(screen.getByRole("combobox", { name: "Destination" })).toHaveFocus();
    const user = userEvent.setup({ delay: null });
    await waitFor(() => expect(screen.getByText("topic exchange")).toBeInTheDocument());
    await user.type(screen.getByRole("textbox", { name: "Routing key" }), "order.*.created");
    await user.type(screen.getByRole("textbox", { name: "Routing key to test" }), "order.eu.created");
    expect(screen.getByText("matches")).toBeInTheDocument();
    await user.type(screen.getByRole("textbox", { name: "Routing key to test" }), ".x");
    expect(screen.getByText("no match")).toBeInTheDocument();
    await user.type(screen.getByRole("combobox", { name: "Destination" }), "audit");
    await user.click(screen.getByRole("button", { name: "Add argument" }));
    await user.type(screen.getByRole("textbox", { name: "Argument key" }), "weight");
    await user.selectOptions(screen.getByRole("combobox", { name: "Argument type" }), "number");
    await user.click(add);
    expect(await screen.findByRole("alert")).toHaveTextContent('Argument "weight" is not a number');
    expect(writes()).toEqual([]);
  });

  it("asks for the virtual host when none is given, and is blocked on a read-only connection", async () => {
    broker();
    render(<CreateBindingDialog context={{ connectionId: "ro" }} onClose={vi.fn()} />);
    expect(screen.getByText(/so bindings cannot change/)).toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole("option", { name: "staging" })).toBeInTheDocument());
    expect(screen.getByRole("button", { name: "Add binding" }).parentElement).toHaveAttribute("title", "This connection is read-only.");
  });
});
