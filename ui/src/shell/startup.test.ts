import { beforeEach, expect, it } from "vitest";
import { useConnectionsStore } from "../data/connectionsStore";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { startConnections } from "./startup";
import { openTab } from "./tabs/openTab";
import { useTabsStore } from "./tabs/tabsStore";

const summary = (name: string) => ({
  id: "p1",
  name,
  color: null,
  environment: "development",
  summary: "http://localhost:15672",
  readOnly: false,
  typedConfirmation: false,
});
const initial = useConnectionsStore.getState();

beforeEach(() => {
  useConnectionsStore.setState(initial, true);
  useTabsStore.setState({ tabs: [], activeTabId: null });
});

it("loads the profiles and the secret store's kind, and lets the store rename and close the connection's tabs", async () => {
  let listed = summary("local");
  const native = fakeNativeBridge();
  native.invoke.mockImplementation(async (command) => {
    if (command === "list_connection_profiles") return [listed];
    if (command === "secret_backend_info") return { backend: "keyring", warning: null };
    if (command === "save_connection_profile") return (listed = summary("renamed"));
    if (command === "connect") return { sessionId: "s-1", user: "guest", tags: [] };
    return null;
  });

  startConnections();
  await expect.poll(() => useConnectionsStore.getState().secretBackend).toEqual({ backend: "keyring", warning: null });
  expect(useConnectionsStore.getState()).toMatchObject({ profiles: [listed], profilesLoaded: true });

  await useConnectionsStore.getState().connect("p1");
  openTab("p1", { kind: "overview" });
  openTab(null, { kind: "global" });
  await useConnectionsStore.getState().saveProfile({ id: "p1", name: "renamed", source: { kind: "uri", uri: "http://localhost:15672" } });
  expect(useTabsStore.getState().tabs.map((tab) => tab.connection?.name ?? null)).toEqual(["renamed", null]);

  await useConnectionsStore.getState().disconnect("p1");
  expect(useTabsStore.getState().tabs.map((tab) => tab.kind)).toEqual(["global"]);
  expect(native.invoke).toHaveBeenCalledWith("disconnect", { sessionId: "s-1" });
});
