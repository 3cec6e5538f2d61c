import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore } from "../data/connectionsStore";
import type { MenuEntry } from "../kit/menus";
import { useConfirmStore } from "../shell/dialogs/confirmStore";
import { useDialogStore } from "../shell/dialogs/dialogStore";
import { useTabsStore } from "../shell/tabs/tabsStore";
import { useUiStore } from "../shell/uiStore";
import { profileFixture, setConnections } from "../test/connectionFixtures";
import { connectionMenu, copyName, environmentMenu, exchangeMenu, queueMenu, vhostMenu } from "./menus";

vi.mock("sonner", () => ({ toast: Object.assign(vi.fn(), { error: vi.fn() }) }));

/** Each entry as text: headings with "#", separators as "---", disabled items in brackets. */
const shape = (entries: MenuEntry[]) =>
  entries.map((entry) => {
    if ("heading" in entry) return `# ${entry.heading}`;
    if ("separator" in entry) return "---";
    if ("label" in entry) return entry.disabled ? `[${entry.label}]` : entry.label;
    return entry.submenu;
  });

const choose = (entries: MenuEntry[], label: string) => {
  const entry = entries.find((item) => "label" in item && item.label === label);
  if (!entry || !("label" in entry)) throw new Error(`no entry ${label}`);
  entry.onSelect();
};

const writable = profileFixture("rw", { name: "billing" });
const readOnly = profileFixture("ro", { name: "audit", readOnly: true });
const tabsAtStart = useTabsStore.getState();

beforeEach(() => {
  setConnections([writable, readOnly, profileFixture("off", { name: "idle" })], ["rw", "ro"]);
  useTabsStore.setState(tabsAtStart, true);
  useDialogStore.setState({ open: null });
  useConfirmStore.setState({ pending: null });
});
afterEach(() => vi.mocked(toast).mockClear());

describe("connectionMenu", () => {
  it("offers a connected writable profile's views, writes and admin", () => {
    expect(shape(connectionMenu("rw"))).toEqual([
      "# billing",
      "Disconnect",
      "Overview",
      "Topology",
      "Refresh",
      "Export definitions",
      "New queue…",
      "---",
      "# Admin",
      "Users",
      "Virtual hosts",
      "Policies",
      "New virtual host…",
      "---",
      "Edit connection…",
      "Duplicate…",
      "Delete connection…",
    ]);
  });

  it("offers no write entry on a read-only profile", () => {
    expect(shape(connectionMenu("ro"))).not.toContain("New queue…");
    expect(shape(connectionMenu("ro"))).not.toContain("New virtual host…");
  });

  it("offers Connect and the profile entries only while not connected", () => {
    expect(shape(connectionMenu("off"))).toEqual(["# idle", "Connect", "---", "Edit connection…", "Duplicate…", "Delete connection…"]);
  });

  it("opens the admin tab on its section and the connection dialog in its modes", () => {
    const entries = connectionMenu("rw");
    choose(entries, "Export definitions");
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ kind: "admin", section: "definitions", connection: { id: "rw" } });
    choose(entries, "Duplicate…");
    expect(useUiStore.getState().connectionDialog).toEqual({ mode: "duplicate", id: "rw" });
    choose(entries, "New queue…");
    expect(useDialogStore.getState().open).toEqual({ kind: "create-queue", context: { connectionId: "rw" } });
  });

  it("deletes a connection after a plain danger question that doesn't ask for the name", async () => {
    const deleteProfile = vi.fn().mockResolvedValue(undefined);
    useConnectionsStore.setState({ deleteProfile });
    choose(connectionMenu("rw"), "Delete connection…");
    expect(useConfirmStore.getState().pending?.request).toEqual({
      title: "Delete connection",
      message: 'Delete the connection "billing"? Its saved passwords are removed too. The broker itself is not touched.',
      confirmLabel: "Delete",
      danger: true,
    });
    useConfirmStore.getState().answer(true);
    await vi.waitFor(() => expect(deleteProfile).toHaveBeenCalledWith("rw"));
  });

  it("deletes nothing when the question is declined", async () => {
    const deleteProfile = vi.fn();
    useConnectionsStore.setState({ deleteProfile });
    choose(connectionMenu("rw"), "Delete connection…");
    useConfirmStore.getState().answer(false);
    await Promise.resolve();
    expect(deleteProfile).not.toHaveBeenCalled();
  });
});

describe("environmentMenu", () => {
  it.each([
    [["a"], [], ["Connect a", "[Nothing here is connected]"]],
    [["a", "b"], [], ["Connect all 2", "[Nothing here is connected]"]],
    [["a", "b"], ["a", "b"], ["[Every connection here is connected]", "Disconnect all 2"]],
    [["a", "b"], ["b"], ["Connect a", "Disconnect b"]],
  ])("with %j of which %j are connected", (members, connected, expected) => {
    setConnections(members.map((id) => profileFixture(id, { environment: "test" })), connected);
    expect(shape(environmentMenu("test"))).toEqual(["# Test", ...expected, "---", "New connection…"]);
  });

  it("connects every profile of the folder that isn't connected", () => {
    const connect = vi.fn().mockResolvedValue(undefined);
    setConnections(["a", "b", "c"].map((id) => profileFixture(id, { environment: "test" })), ["b"], { connect });
    choose(environmentMenu("test"), "Connect all 2");
    expect(connect.mock.calls).toEqual([["a"], ["c"]]);
  });
});

describe("object menus", () => {
  it.each([
    ["a writable vhost", () => vhostMenu("rw", "/"), ["# /", "Queues", "Exchanges", "Topology", "---", "New queue…", "New exchange…", "---", "Copy name"]],
    ["a read-only vhost", () => vhostMenu("ro", "/"), ["# /", "Queues", "Exchanges", "Topology", "---", "Copy name"]],
    ["a writable queue", () => queueMenu("rw", "/", "orders", false), ["# orders", "Get messages", "Publish…", "Move messages…", "Copy name", "---", "Purge…", "Delete queue…"]],
    ["a writable stream", () => queueMenu("rw", "/", "events", true), ["# events", "Get messages", "Publish…", "Copy name", "---", "Delete stream…"]],
    ["a read-only queue", () => queueMenu("ro", "/", "orders", false), ["# orders", "Get messages", "Copy name"]],
    ["the default exchange", () => exchangeMenu("rw", "/", ""), ["# (AMQP default)", "Publish…", "Show in topology", "Copy name"]],
    ["a read-only exchange", () => exchangeMenu("ro", "/", "x"), ["# x", "Show in topology", "Copy name"]],
  ])("%s", (_, build, expected) => {
    expect(shape(build())).toEqual(expected);
  });

  it("marks purge and delete as dangerous and opens their dialogs with the queue", () => {
    const entries = queueMenu("rw", "b", "orders", false);
    expect(entries.filter((entry) => "danger" in entry && entry.danger).map((entry) => ("label" in entry ? entry.label : ""))).toEqual([
      "Purge…",
      "Delete queue…",
    ]);
    choose(entries, "Purge…");
    expect(useDialogStore.getState().open).toEqual({ kind: "purge-queue", context: { connectionId: "rw", vhost: "b", name: "orders" } });
  });

  it("opens the queue tab on its views and the topology focused on an exchange", () => {
    choose(queueMenu("rw", "b", "orders", false), "Get messages");
    expect(useTabsStore.getState().tabs.at(-1)).toMatchObject({ kind: "queue", vhost: "b", name: "orders", view: "messages" });
    choose(exchangeMenu("rw", "b", "x"), "Show in topology");
    expect(useTabsStore.getState().tabs.at(-1)).toMatchObject({ kind: "topology", vhost: "b", focus: "x" });
  });
});

describe("copyName", () => {
  it("says what was copied", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    await copyName("orders.dlq");
    expect(writeText).toHaveBeenCalledWith("orders.dlq");
    expect(toast).toHaveBeenCalledWith("Copied orders.dlq");
    vi.unstubAllGlobals();
  });

  it("says when the clipboard refused", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: vi.fn().mockRejectedValue(new Error("denied")) } });
    await copyName("orders");
    expect(toast.error).toHaveBeenCalledWith("Couldn't copy the name", { description: "denied" });
    vi.unstubAllGlobals();
  });
});
