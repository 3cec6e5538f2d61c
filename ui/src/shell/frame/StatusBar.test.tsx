import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { LiveIndicator } from "./LiveIndicator";
import type { Tab } from "../tabs/tab";
import type { UiSession } from "../../data/connectionsStore";
import { usePauseStore } from "../../data/pauseStore";
import { StatusBarContent } from "./StatusBar";
import type { ActiveContext } from "./useActiveContext";

const profile = (id: string, extra: Partial<ConnectionSummary> = {}): ConnectionSummary => ({
  id,
  name: id,
  color: null,
  environment: "development",
  summary: `http://${id}:15672`,
  readOnly: false,
  typedConfirmation: false,
  ...extra,
});

const session = (extra: Partial<UiSession> = {}): UiSession => ({
  connectionId: "prod",
  sessionId: "s1",
  serverVersion: "3.10.8",
  managementVersion: "3.10.8",
  clusterName: "rabbit@eu",
  erlangVersion: "25.2",
  user: "ops",
  tags: ["administrator"],
  readOnly: false,
  amqp: true,
  ...extra,
});

function context(tab: Partial<Tab>, entry?: ConnectionSummary, uiSession?: UiSession): ActiveContext {
  const connection = entry ? { id: entry.id, name: entry.name, summary: entry.summary } : null;
  const full: Tab = { id: "t", kind: "overview", connection, vhost: null, name: null, section: null, view: null, focus: null, ...tab };
  return { tab: full, connection, color: "#D6453D", session: uiSession, profile: entry };
}

function renderBar(props: Partial<Parameters<typeof StatusBarContent>[0]> = {}) {
  render(<StatusBarContent context={null} profiles={[]} sessionCount={0} windowWidth={1280} {...props} />);
  return screen.getByRole("contentinfo");
}

const items = (bar: HTMLElement) => [...bar.children].map((item) => item.textContent).filter(Boolean);

describe("StatusBar", () => {
  it("shows only the workspace and the live indicator without profiles", () => {
    expect(items(renderBar())).toEqual(["Workspace", "Live · 5s"]);
  });

  it.each([
    { count: 1, clusters: "1 cluster" },
    { count: 3, clusters: "3 clusters" },
    { count: 1234, clusters: "1,234 clusters" },
  ])("counts $count profiles without an active connection", ({ count, clusters }) => {
    const profiles = Array.from({ length: count }, (_, index) => profile(`p${index}`));
    const bar = renderBar({ profiles });
    expect(items(bar)).toEqual(["Workspace", `0 of ${count.toLocaleString("en-US")} connected`, "Live · 5s", clusters]);
    expect(screen.getByTitle("Manage open connections")).toBeDisabled();
  });

  it("shows the active connection's version, AMQP, user, cluster and Erlang", () => {
    const prod = profile("prod");
    const bar = renderBar({ profiles: [prod], sessionCount: 1, context: context({}, prod, session()) });
    expect(items(bar)).toEqual(["prodRabbitMQ 3.10.8", "1 of 1 connected", "Live · 5s", "AMQP on", "ops@rabbit@euErlang 25.2"]);
    expect(screen.getByTitle("Manage open connections")).toBeEnabled();
    expect(screen.getByTitle("AMQP is on: moving, replaying and reading streams work")).toBeInTheDocument();
  });

  it("leaves out what isn't known and Erlang in a narrow window", () => {
    const prod = profile("prod");
    const quiet = session({ serverVersion: null, clusterName: null, amqp: false });
    const bar = renderBar({ profiles: [prod], sessionCount: 1, windowWidth: 900, context: context({}, prod, quiet) });
    expect(items(bar)).toEqual(["prod", "1 of 1 connected", "Live · 5s", "AMQP off", "ops"]);
    expect(screen.getByTitle("AMQP is off for this connection: moving, replaying and streams are unavailable")).toBeInTheDocument();
  });

  it("shows Read-only and not the typed confirmation on a read-only production connection", () => {
    const prod = profile("prod", { environment: "production", readOnly: true, typedConfirmation: true });
    const bar = renderBar({ profiles: [prod], sessionCount: 1, context: context({}, prod, session({ readOnly: true })) });
    expect(screen.getByTitle("Nothing that changes the broker is offered on this connection")).toHaveTextContent("Read-only");
    expect(bar).not.toHaveTextContent("Destructive actions ask for the name");
  });

  it.each([
    { windowWidth: 1100, shown: true },
    { windowWidth: 1099, shown: false },
  ])("shows the typed confirmation of a guarded connection in a window $windowWidth px wide: $shown", ({ windowWidth, shown }) => {
    const prod = profile("prod", { environment: "production", typedConfirmation: true });
    renderBar({ profiles: [prod], sessionCount: 1, windowWidth, context: context({}, prod, session()) });
    const item = screen.queryByTitle("Purge, delete and the like ask for the object's name to be typed");
    expect(item !== null).toBe(shown);
    if (item) expect(item).toHaveTextContent("Destructive actions ask for the name");
  });

  it.each<{ tab: Partial<Tab>; location: string }>([
    { tab: { kind: "queue", vhost: "/", name: "orders" }, location: "/ / orders" },
    { tab: { kind: "exchange", vhost: "/", name: "" }, location: "/ / (AMQP default)" },
    { tab: { kind: "exchange", vhost: "billing", name: "invoices" }, location: "billing / invoices" },
    { tab: { kind: "queues", vhost: "/", name: null }, location: "ops@rabbit@euErlang 25.2" },
  ])("shows where a $tab.kind tab is", ({ tab, location }) => {
    const prod = profile("prod");
    const bar = renderBar({ profiles: [prod], sessionCount: 1, context: context(tab, prod, session()) });
    expect(items(bar).at(-1)).toBe(location);
  });

  it("names the workspace and the profile count for the all-clusters tab", () => {
    const bar = renderBar({ profiles: [profile("a"), profile("b")], sessionCount: 1, context: context({ kind: "global" }) });
    expect(items(bar)).toEqual(["Workspace", "1 of 2 connected", "Live · 5s", "2 clusters"]);
  });
});

describe("LiveIndicator", () => {
  afterEach(() => {
    vi.useRealTimers();
    usePauseStore.setState({ paused: false, lastBeat: 0 });
  });

  it("pauses and resumes live updates", async () => {
    render(<LiveIndicator />);
    const button = screen.getByRole("button");
    expect(button).toHaveTextContent("Live · 5s");
    expect(button).toHaveAttribute("aria-pressed", "true");
    expect(button).toHaveAttribute("title", "Views refresh every 5 s. Click to pause.");

    const user = userEvent.setup();
    await user.click(button);
    expect(usePauseStore.getState().paused).toBe(true);
    expect(button).toHaveTextContent("Paused");
    expect(button).toHaveAttribute("aria-pressed", "false");
    expect(button).toHaveAttribute("title", "Live updates are paused. Click to resume.");

    await user.click(button);
    expect(usePauseStore.getState().paused).toBe(false);
  });

  it("pulses for 700 ms when views refreshed while live, not while paused", () => {
    vi.useFakeTimers();
    render(<LiveIndicator />);
    const dot = () => screen.getByRole("button").querySelector("[data-pulse]");
    expect(dot()).toBeNull();
    act(() => usePauseStore.setState({ lastBeat: 1000 }));
    expect(dot()).not.toBeNull();
    act(() => vi.advanceTimersByTime(699));
    expect(dot()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(dot()).toBeNull();
    act(() => usePauseStore.setState({ lastBeat: 2000 }));
    expect(dot()).not.toBeNull();
    act(() => usePauseStore.setState({ paused: true, lastBeat: 5000 }));
    expect(dot()).toBeNull();
  });
});
