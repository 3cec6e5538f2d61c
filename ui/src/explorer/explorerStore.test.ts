import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

async function freshStore() {
  vi.resetModules();
  return (await import("./explorerStore")).explorerStore;
}

describe("explorerStore", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => localStorage.clear());

  it("starts with environment folders open and everything else closed", async () => {
    const store = await freshStore();
    const { isNodeOpen } = await import("./treeNodes");
    expect(isNodeOpen(store.getState().open, "f:production")).toBe(true);
    expect(isNodeOpen(store.getState().open, "c:c1")).toBe(false);
  });

  it("stores only environment folders, after every change", async () => {
    const store = await freshStore();
    store.getState().toggle("f:test");
    store.getState().setOpen("c:c1", true);
    store.getState().setOpen("g:c1:/:queues", true);
    expect(JSON.parse(localStorage.getItem("velmora-explorer")!)).toEqual({ state: { open: { "f:test": false } }, version: 0 });
  });

  it("keeps a closed folder closed across a restart, and only the folders", async () => {
    localStorage.setItem("velmora-explorer", JSON.stringify({ state: { open: { "f:staging": false, "c:c1": true } }, version: 0 }));
    const store = await freshStore();
    expect(store.getState().open).toEqual({ "f:staging": false });
  });

  it.each([["not json {"], [JSON.stringify({ state: "x" })], [JSON.stringify({ state: { open: [1, 2] } })], [JSON.stringify(null)]])(
    "reads the unreadable entry %s as the defaults",
    async (text) => {
      localStorage.setItem("velmora-explorer", text);
      const store = await freshStore();
      expect(store.getState().open).toEqual({});
    },
  );

  it("setOpen changes nothing when the node is in that state", async () => {
    const store = await freshStore();
    const before = store.getState().open;
    store.getState().setOpen("f:production", true);
    store.getState().setOpen("c:c1", false);
    expect(store.getState().open).toBe(before);
  });

  it("reveals a queue tab's path, its profile's folder included", async () => {
    const store = await freshStore();
    const { useConnectionsStore } = await import("../data/connectionsStore");
    const { profileFixture } = await import("../test/connectionFixtures");
    useConnectionsStore.setState({ profiles: [profileFixture("c1", { environment: "staging" })] });
    store.getState().setOpen("f:staging", false);
    store.getState().reveal({ kind: "queue", connection: { id: "c1", name: "c1", summary: "" }, vhost: "/" });
    expect(store.getState().open).toEqual({
      "f:staging": true,
      "c:c1": true,
      "v:c1:/": true,
      "g:c1:/:queues": true,
      "g:c1:/:streams": true,
    });
    const after = store.getState().open;
    store.getState().reveal({ kind: "queue", connection: { id: "c1", name: "c1", summary: "" }, vhost: "/" });
    expect(store.getState().open).toBe(after);
  });
});
