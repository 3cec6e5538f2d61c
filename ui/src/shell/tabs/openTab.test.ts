import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { useConnectionsStore, type UiSession } from "../../data/connectionsStore";
import { connectAll, openTab, showConnection, switchConnection } from "./openTab";
import { activeTab, useTabsStore } from "./tabsStore";

const profile = (id: string): ConnectionSummary => ({
  id,
  name: `${id} name`,
  color: null,
  environment: "development",
  summary: `http://${id}:15672`,
  readOnly: false,
  typedConfirmation: false,
});
const session = (connectionId: string) => ({ connectionId, sessionId: `s-${connectionId}` }) as UiSession;
const initialConnections = useConnectionsStore.getState();
const shown = () => activeTab(useTabsStore.getState());

/** A connect that opens a session for the profiles in `succeeds`. */
function connectOpening(...succeeds: string[]) {
  return vi.fn(async (id: string) => {
    if (succeeds.includes(id)) useConnectionsStore.setState((state) => ({ sessions: { ...state.sessions, [id]: session(id) } }));
  });
}

describe("openTab", () => {
  beforeEach(() => {
    useConnectionsStore.setState({ ...initialConnections, profiles: [profile("c1"), profile("c2")] }, true);
    useTabsStore.setState({ tabs: [], activeTabId: null });
  });

  it("gives the tab its connection as the profile list has it, and none for an unknown or missing connection", () => {
    openTab("c1", { kind: "overview" });
    expect(shown()?.connection).toEqual({ id: "c1", name: "c1 name", summary: "http://c1:15672" });
    openTab("gone", { kind: "overview" });
    expect(shown()?.connection).toBeNull();
    openTab(null, { kind: "global" });
    expect(shown()).toMatchObject({ kind: "global", connection: null });
  });

  it("shows a connection's last used tab, its rightmost open tab once that closed, or opens its overview", () => {
    const queues = openTab("c1", { kind: "queues" });
    const nodes = openTab("c1", { kind: "nodes" });
    openTab("c2", { kind: "nodes" });
    useTabsStore.getState().activateTab(queues);
    openTab("c2", { kind: "channels" });
    showConnection("c1");
    expect(shown()?.id).toBe(queues);
    useTabsStore.getState().closeTab(queues);
    openTab("c2", { kind: "channels" });
    showConnection("c1");
    expect(shown()?.id).toBe(nodes);
    useTabsStore.getState().closeConnection("c1");
    showConnection("c1");
    expect(shown()).toMatchObject({ kind: "overview", connection: { id: "c1" } });
  });

  it("connects before switching, and goes nowhere when no session opens", async () => {
    const connect = connectOpening("c1");
    useConnectionsStore.setState({ connect });
    await switchConnection("c2");
    expect(connect).toHaveBeenCalledExactlyOnceWith("c2");
    expect(shown()).toBeNull();
    await switchConnection("c1");
    expect(shown()).toMatchObject({ kind: "overview", connection: { id: "c1" } });
    await switchConnection("c1");
    expect(connect).toHaveBeenCalledTimes(2);
  });

  it("connects every profile without a session", () => {
    const connect = connectOpening();
    useConnectionsStore.setState({ connect, profiles: [profile("c1"), profile("c2"), profile("c3")], sessions: { c2: session("c2") } });
    connectAll();
    expect(connect.mock.calls).toEqual([["c1"], ["c3"]]);
  });
});
