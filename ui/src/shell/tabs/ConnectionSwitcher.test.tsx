import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { stubResizeObserver } from "../../test/resizeObserver";
import { useConnectionsStore, type UiSession } from "../../data/connectionsStore";
import { useUiStore } from "../uiStore";
import { Breadcrumb } from "./Breadcrumb";
import { ConnectionSwitcher } from "./ConnectionSwitcher";
import { openTab } from "./openTab";
import type { Tab } from "./tab";
import { activeTab, useTabsStore } from "./tabsStore";

const profile = (id: string, name: string, environment: ConnectionSummary["environment"] = "development"): ConnectionSummary => ({
  id,
  name,
  color: null,
  environment,
  summary: `http://${id}:15672`,
  readOnly: false,
  typedConfirmation: false,
});
const session = (connectionId: string) => ({ connectionId, sessionId: `s-${connectionId}` }) as UiSession;
const initialConnections = useConnectionsStore.getState();
const initialUi = useUiStore.getState();

function connected(...ids: string[]) {
  useConnectionsStore.setState({ sessions: Object.fromEntries(ids.map((id) => [id, session(id)])) });
}

const switcher = () => screen.getByRole("button", { name: /connect|clusters|Billing|Ops/i });
const items = () => screen.getAllByRole("menuitem").map((item) => item.textContent);
const itemReading = (text: string) => screen.getAllByRole("menuitem").find((item) => item.textContent === text)!;

describe("ConnectionSwitcher", () => {
  beforeEach(() => {
    stubResizeObserver();
    useConnectionsStore.setState({ ...initialConnections, profiles: [profile("c1", "Billing", "production"), profile("c2", "Ops")] }, true);
    useTabsStore.setState({ tabs: [], activeTabId: null });
    useUiStore.setState(initialUi, true);
  });

  it.each([
    { case: "no tab and no session", setUp: () => {}, label: "No connection" },
    { case: "no tab and two sessions", setUp: () => connected("c1", "c2"), label: "2 connected" },
    { case: "the all-clusters tab", setUp: () => openTab(null, { kind: "global" }), label: "All clusters" },
    { case: "a tab of Billing", setUp: () => openTab("c1", { kind: "overview" }), label: "Billing" },
  ])("reads $label with $case", ({ setUp, label }) => {
    setUp();
    render(<ConnectionSwitcher />);
    expect(switcher()).toHaveTextContent(new RegExp(`${label}$`));
  });

  it("lists the profiles, all clusters, the open connections and a new connection", async () => {
    connected("c2");
    render(<ConnectionSwitcher />);
    await userEvent.click(switcher());
    expect(screen.getByText("Switch connection")).toBeInTheDocument();
    expect(screen.getByText("Open connections")).toBeInTheDocument();
    expect(items()).toEqual(["BIBillingproduction", "OPOpsdevelopment", "All clusters", "OPOps", "Disconnect Ops", "New connection…Ctrl N"]);
    expect(screen.getAllByRole("img", { name: "Connected" })).toHaveLength(1);
    await userEvent.click(screen.getByRole("menuitem", { name: "New connection…" }));
    expect(useUiStore.getState().connectionDialog).toEqual({ mode: "new" });
  });

  it("connects a profile it switches to, then opens its overview", async () => {
    const connect = vi.fn(async (id: string) => connected(id));
    useConnectionsStore.setState({ connect });
    render(<ConnectionSwitcher />);
    await userEvent.click(switcher());
    await userEvent.click(screen.getByRole("menuitem", { name: /Billing/ }));
    expect(connect).toHaveBeenCalledExactlyOnceWith("c1");
    expect(activeTab(useTabsStore.getState())).toMatchObject({ kind: "overview", connection: { id: "c1" } });
    expect(switcher()).toHaveTextContent(/Billing$/);
  });

  it("opens the all-clusters tab", async () => {
    render(<ConnectionSwitcher />);
    await userEvent.click(switcher());
    await userEvent.click(screen.getByRole("menuitem", { name: "All clusters" }));
    expect(activeTab(useTabsStore.getState())?.kind).toBe("global");
  });
});

describe("OpenConnectionsMenu", () => {
  beforeEach(() => {
    stubResizeObserver();
    useConnectionsStore.setState({ ...initialConnections, profiles: [profile("c1", "Billing"), profile("c2", "Ops")] }, true);
    useTabsStore.setState({ tabs: [], activeTabId: null });
  });

  it("disconnects from a row's button or the Delete key without going to the connection, and all at once from the last row", async () => {
    const disconnect = vi.fn(async () => {});
    const disconnectAll = vi.fn(async () => {});
    useConnectionsStore.setState({ disconnect, disconnectAll });
    connected("c1", "c2");
    const queues = openTab("c2", { kind: "queues" });
    openTab("c1", { kind: "overview" });
    render(<ConnectionSwitcher />);
    await userEvent.click(switcher());
    expect(items().slice(-4)).toEqual(["BIBilling", "OPOps", "Disconnect all 2", "New connection…Ctrl N"]);
    expect(screen.getByRole("img", { name: "Active" }).closest("[role=menuitem]")).toHaveTextContent("Billing");

    await userEvent.click(screen.getByRole("button", { name: "Disconnect Ops" }));
    expect(disconnect).toHaveBeenCalledExactlyOnceWith("c2");
    expect(activeTab(useTabsStore.getState())?.kind).toBe("overview");
    expect(screen.getByRole("button", { name: "Disconnect Billing" })).toHaveAttribute("title", "Disconnect Billing (Delete)");

    fireEvent.keyDown(itemReading("BIBilling"), { key: "Delete" });
    expect(disconnect).toHaveBeenLastCalledWith("c1");

    await userEvent.click(itemReading("OPOps"));
    expect(useTabsStore.getState().activeTabId).toBe(queues);

    await userEvent.click(switcher());
    await userEvent.click(screen.getByRole("menuitem", { name: "Disconnect all 2" }));
    expect(disconnectAll).toHaveBeenCalledOnce();
  });
});

describe("Breadcrumb", () => {
  const tab = (fields: Partial<Tab>): Tab => ({
    id: "t",
    kind: "overview",
    connection: null,
    vhost: null,
    name: null,
    section: null,
    view: null,
    focus: null,
    ...fields,
  });
  const crumbs = () => [...document.querySelectorAll("nav[aria-label=Location] li")].map((crumb) => crumb.textContent);

  it.each<[Partial<Tab>, string[]]>([
    [{ kind: "queue", vhost: "/", name: "orders" }, ["//", "/orders"]],
    [{ kind: "exchange", vhost: "billing", name: "" }, ["/billing", "/(AMQP default)"]],
    [{ kind: "admin", section: "users" }, ["/Users"]],
    [{ kind: "queues", vhost: "/" }, ["//", "/Queues"]],
    [{ kind: "nodes" }, ["/Nodes"]],
  ])("shows %j as %j, the last crumb the current location", (fields, expected) => {
    render(<Breadcrumb tab={tab(fields)} />);
    expect(crumbs()).toEqual(expected);
    expect(document.querySelector("[aria-current=location]")).toHaveTextContent(expected.at(-1)!.slice(1));
  });

  it("shows nothing for the all-clusters tab, or in a window narrower than 960 px", () => {
    const { container } = render(<Breadcrumb tab={tab({ kind: "global" })} />);
    expect(container).toBeEmptyDOMElement();
    act(() => {
      window.innerWidth = 959;
      window.dispatchEvent(new Event("resize"));
    });
    const narrow = render(<Breadcrumb tab={tab({ kind: "nodes" })} />);
    expect(narrow.container).toBeEmptyDOMElement();
    window.innerWidth = 1024;
  });
});
