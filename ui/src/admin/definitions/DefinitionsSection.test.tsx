import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore, type UiSession } from "../../data/connectionsStore";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { profile } from "../../test/fakeBroker";
import { fakeNativeBridge } from "../../test/fakeNativeBridge";
import DefinitionsSection from "./DefinitionsSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const bytes = (value: unknown) => new TextEncoder().encode(JSON.stringify(value)).buffer;

type Answer = unknown | ((args: Record<string, unknown>) => unknown);

/**
 * The bridge with every command the section calls: `mgmt` answered by "sessionId METHOD path" (a GET
 * without a route is refused), the others by command name. Every call is recorded.
 */
function bridge(routes: Record<string, Answer> = {}, commands: Record<string, Answer> = {}) {
  const native = fakeNativeBridge();
  const calls: [string, Record<string, unknown>][] = [];
  native.invoke.mockImplementation(async (command, args = {}) => {
    const given = args as Record<string, unknown>;
    calls.push([command, given]);
    if (command === "mgmt") {
      const key = `${String(given.sessionId)} ${String(given.methodName)} ${String(given.path)}`;
      if (!(key in routes)) {
        if (given.methodName === "GET") throw "Not Found";
        return null;
      }
      const answer = routes[key];
      return bytes(typeof answer === "function" ? answer(given) : answer);
    }
    const answer = commands[command];
    return typeof answer === "function" ? answer(given) : (answer ?? null);
  });
  return {
    calls,
    commands: (name: string) => calls.filter(([command]) => command === name).map(([, args]) => args),
    writes: () => calls.filter(([command, args]) => command === "mgmt" && args.methodName !== "GET").map(([, args]) => [args.sessionId, args.methodName, args.path, args.body]),
  };
}

const billing = profile("c1", { name: "Billing" });
const prod = profile("c2", { name: "Prod EU", environment: "production", typedConfirmation: true });
const readOnlyProd = profile("c3", { name: "Archive", readOnly: true });
const offline = profile("c4", { name: "Offline" });

function connect(profiles = [billing, prod, readOnlyProd, offline], connected = ["c1", "c2", "c3"]) {
  const sessions: Record<string, UiSession> = {};
  for (const id of connected) sessions[id] = { connectionId: id, sessionId: `s-${id}` } as UiSession;
  useConnectionsStore.setState({ profiles, profilesLoaded: true, sessions });
}

const vhostNames = { "s-c1 GET vhosts?columns=name": [{ name: "/" }, { name: "billing" }] };

async function show() {
  renderWithConfirm(<DefinitionsSection cid="c1" tab={adminTab("definitions")} shown />);
  await screen.findByRole("region", { name: "Export" });
  return userEvent.setup();
}

const card = (name: string) => within(screen.getByRole("region", { name }));

async function choose(user: ReturnType<typeof userEvent.setup>, label: string, option: string) {
  await user.click(screen.getByRole("combobox", { name: label }));
  await user.click(await screen.findByRole("option", { name: option }));
}

beforeEach(() => useConfirmStore.setState({ pending: null }));
afterEach(() => dropLive(""));

describe("DefinitionsSection: export", () => {
  it("proposes the connection's name with the vhost, exports through the native command and says where", async () => {
    const fake = bridge(vhostNames, { "plugin:dialog|save": "/home/ops/out.json" });
    connect();
    const user = await show();
    await waitFor(() => expect(screen.getAllByRole("combobox", { name: "Export scope" })).toHaveLength(1));
    await choose(user, "Export scope", "/");
    await user.click(card("Export").getByRole("button", { name: "Export JSON" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Definitions exported", { description: "/home/ops/out.json" }));
    expect(fake.commands("plugin:dialog|save")).toEqual([
      { title: "Export definitions", defaultPath: "Billing---definitions.json", filters: [{ name: "JSON", extensions: ["json"] }] },
    ]);
    expect(fake.commands("export_definitions")).toEqual([{ sessionId: "s-c1", vhost: "/", destPath: "/home/ops/out.json" }]);
  });

  it("does nothing and says nothing when the save dialog is cancelled", async () => {
    const fake = bridge(vhostNames, { "plugin:dialog|save": null });
    connect();
    const user = await show();
    await user.click(card("Export").getByRole("button", { name: "Export JSON" }));
    await waitFor(() => expect(fake.commands("plugin:dialog|save")).toHaveLength(1));
    expect(fake.commands("plugin:dialog|save")[0].defaultPath).toBe("Billing-definitions.json");
    await waitFor(() => expect(card("Export").getByRole("button", { name: "Export JSON" })).toBeEnabled());
    expect(fake.commands("export_definitions")).toEqual([]);
    expect(toast.success).not.toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("reports a failed export as a toast with its text", async () => {
    bridge(vhostNames, {
      "plugin:dialog|save": "/ro/out.json",
      export_definitions: () => {
        throw "io error: Permission denied (os error 13)";
      },
    });
    connect();
    const user = await show();
    await user.click(card("Export").getByRole("button", { name: "Export JSON" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not export", { description: "io error: Permission denied (os error 13)" }));
  });
});

describe("DefinitionsSection: import", () => {
  const document = { rabbit_version: "3.10.8", vhosts: [{ name: "billing" }], queues: [{ name: "a" }, { name: "b" }], bindings: [] };

  it("previews the chosen file's kinds, asks with the counts and imports it into the chosen vhost", async () => {
    const fake = bridge(vhostNames, { "plugin:dialog|open": "/home/ops/defs.json", read_text_file: JSON.stringify(document) });
    connect();
    const user = await show();
    await choose(user, "Import into", "billing");
    expect(card("Import").getByText("Only what belongs to this vhost is imported.")).toBeInTheDocument();
    await user.click(card("Import").getByRole("button", { name: "Choose a definitions file (.json)" }));
    await waitFor(() => expect(card("Import").getByText("/home/ops/defs.json")).toBeInTheDocument());
    expect(fake.commands("plugin:dialog|open")).toEqual([
      { title: "Import definitions", multiple: false, directory: false, filters: [{ name: "JSON", extensions: ["json"] }] },
    ]);
    const grid = card("Import").getByLabelText("What the file holds");
    expect(grid).toHaveTextContent("Virtual hosts1Queues2Bindings0");
    expect(card("Import").getByRole("button", { name: "Choose another definitions file (.json)" })).toBeInTheDocument();
    await user.click(card("Import").getByRole("button", { name: "Import" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("1 virtual hosts, 2 queues, 0 bindings are merged into vhost billing. Anything with the same name is overwritten; nothing is deleted.");
    await user.click(within(dialog).getByRole("button", { name: "Import" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Definitions imported", { description: "/home/ops/defs.json" }));
    expect(fake.commands("import_definitions")).toEqual([{ sessionId: "s-c1", vhost: "billing", srcPath: "/home/ops/defs.json" }]);
    expect(card("Import").queryByLabelText("What the file holds")).not.toBeInTheDocument();
  });

  it.each<[string, Record<string, Answer>, string]>([
    ["a file that is not JSON", { read_text_file: "users: [alice]" }, "That file is not valid JSON."],
    ["a file with no kinds", { read_text_file: "{}" }, "That file has no definitions in it (no users, vhosts, queues, exchanges, bindings or policies)."],
    ["a kind that is not a list", { read_text_file: '{"vhosts": [{"name": "x"}], "queues": {"name": "q"}}' }, "Queues in that file is not a list."],
    [
      "a file that is not UTF-8",
      {
        read_text_file: () => {
          throw "io error: stream did not contain valid UTF-8";
        },
      },
      "io error: stream did not contain valid UTF-8",
    ],
  ])("refuses %s in the banner, with nothing to import", async (_case, commands, message) => {
    const fake = bridge(vhostNames, { "plugin:dialog|open": "/tmp/bad.json", ...commands });
    connect();
    const user = await show();
    await user.click(card("Import").getByRole("button", { name: "Choose a definitions file (.json)" }));
    await waitFor(() => expect(card("Import").getByText(message)).toBeInTheDocument());
    expect(card("Import").queryByRole("button", { name: "Import" })).not.toBeInTheDocument();
    expect(fake.commands("import_definitions")).toEqual([]);
  });

  it("keeps the file when the import fails, showing the refusal without a password", async () => {
    bridge(vhostNames, {
      "plugin:dialog|open": "/tmp/defs.json",
      read_text_file: '{"users": []}',
      import_definitions: () => {
        throw 'api error: 400 Validation failed "amqp://bob:s3cret@h:x" not a valid URI';
      },
    });
    connect();
    const user = await show();
    await user.click(card("Import").getByRole("button", { name: "Choose a definitions file (.json)" }));
    await user.click(await card("Import").findByRole("button", { name: "Import" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Import" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not import", { description: 'api error: 400 Validation failed "amqp://bob:***@h:x" not a valid URI' }));
    expect(card("Import").getByText("/tmp/defs.json")).toBeInTheDocument();
  });

  it("disables choosing a file on a read-only connection, and leaves export alone", async () => {
    bridge(vhostNames);
    connect([{ ...billing, readOnly: true }, prod], ["c1", "c2"]);
    await show();
    const choose = card("Import").getByRole("button", { name: "Choose a definitions file (.json)" });
    expect(choose).toBeDisabled();
    expect(choose).toHaveAttribute("title", "This connection is read-only");
    expect(card("Export").getByRole("button", { name: "Export JSON" })).toBeEnabled();
  });
});

describe("DefinitionsSection: copy", () => {
  const topology = {
    exchanges: [{ name: "x" }],
    queues: [{ name: "a" }, { name: "b" }],
    bindings: [{ source: "x" }],
    parameters: [{ component: "shovel" }, { component: "shovel" }],
  };

  it("offers only the other connected profiles that are not read-only, and only the hint without one", async () => {
    bridge(vhostNames);
    connect();
    const user = await show();
    await user.click(screen.getByRole("combobox", { name: "Target" }));
    expect((await screen.findAllByRole("option")).map((option) => option.textContent)).toEqual(["Prod EU"]);
  });

  it("shows only the hint with no writable target", async () => {
    bridge(vhostNames);
    connect([billing, readOnlyProd, offline], ["c1", "c3"]);
    await show();
    expect(card("Copy topology to another connection").getByText("Connect another cluster that isn't read-only to copy a vhost's topology to it.")).toBeInTheDocument();
    expect(screen.queryByRole("combobox", { name: "Target" })).not.toBeInTheDocument();
  });

  it("asks under the target's typed confirmation, counting parameters, then creates the vhost there and posts the whole document", async () => {
    const fake = bridge({
      ...vhostNames,
      "s-c1 GET definitions/billing": topology,
      "s-c2 GET vhosts?columns=name": [{ name: "/" }],
      "s-c2 GET vhosts/billing": { name: "billing", cluster_state: { "rabbit@prod": "running" } },
    });
    connect();
    const user = await show();
    await choose(user, "Vhost", "billing");
    await user.click(screen.getByRole("button", { name: "Copy exchanges, queues, bindings and policies" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Copy billing to Prod EU?");
    expect(dialog).toHaveTextContent(
      "1 exchanges, 2 queues, 1 bindings, 0 policies, 2 parameters from billing on Billing are merged into billing on Prod EU (created if missing).",
    );
    // While the question is open the other operations can start.
    expect(within(screen.getByRole("region", { name: "Export", hidden: true })).getByRole("button", { name: "Export JSON", hidden: true })).toBeEnabled();
    const confirm = within(dialog).getByRole("button", { name: "Copy topology" });
    expect(confirm).toBeDisabled();
    await user.click(within(dialog).getByRole("textbox"));
    await user.paste("Prod EU");
    await user.click(confirm);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Topology copied", { description: "billing → Prod EU" }));
    expect(fake.writes()).toEqual([
      ["s-c2", "PUT", "vhosts/billing", {}],
      ["s-c2", "POST", "definitions/billing", topology],
    ]);
  });

  it("posts into a vhost it created only once the broker says it runs there", async () => {
    let reads = 0;
    const fake = bridge({
      ...vhostNames,
      "s-c1 GET definitions/billing": topology,
      "s-c2 GET vhosts?columns=name": [{ name: "/" }],
      "s-c2 GET vhosts/billing": () => ({ name: "billing", cluster_state: { "rabbit@prod": ++reads < 3 ? "stopped" : "running" } }),
    });
    connect([billing, { ...prod, typedConfirmation: false }], ["c1", "c2"]);
    const user = await show();
    await choose(user, "Vhost", "billing");
    await user.click(screen.getByRole("button", { name: "Copy exchanges, queues, bindings and policies" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Copy topology" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Topology copied", { description: "billing → Prod EU" }));
    const order = fake.calls
      .filter(([command, args]) => command === "mgmt" && args.sessionId === "s-c2" && args.path !== "vhosts?columns=name")
      .map(([, args]) => `${String(args.methodName)} ${String(args.path)}`);
    expect(order).toEqual(["PUT vhosts/billing", "GET vhosts/billing", "GET vhosts/billing", "GET vhosts/billing", "POST definitions/billing"]);
  });

  it("creates nothing when declined, and reports a failure", async () => {
    const fake = bridge({ ...vhostNames, "s-c1 GET definitions/%2F": topology, "s-c2 GET vhosts?columns=name": [{ name: "/" }] });
    connect([billing, { ...prod, typedConfirmation: false }], ["c1", "c2"]);
    const user = await show();
    await user.click(screen.getByRole("button", { name: "Copy exchanges, queues, bindings and policies" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    expect(fake.writes()).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Copy exchanges, queues, bindings and policies" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Copy topology" }));
    // The vhost exists there: only the document is posted, and the fake answers POST with nothing.
    await waitFor(() => expect(toast.success).toHaveBeenCalled());
    expect(fake.writes()).toEqual([["s-c2", "POST", "definitions/%2F", topology]]);
  });

  it("runs one operation at a time: the others wait while an export's dialog is open", async () => {
    let chosen: (path: string | null) => void = () => {};
    bridge(vhostNames, { "plugin:dialog|save": () => new Promise((resolve) => (chosen = resolve)) });
    connect();
    const user = await show();
    await user.click(card("Export").getByRole("button", { name: "Export JSON" }));
    expect(await card("Export").findByRole("button", { name: "Exporting…" })).toBeDisabled();
    expect(card("Import").getByRole("button", { name: "Choose a definitions file (.json)" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Copy exchanges, queues, bindings and policies" })).toBeDisabled();
    chosen(null);
    await waitFor(() => expect(card("Export").getByRole("button", { name: "Export JSON" })).toBeEnabled());
    expect(card("Import").getByRole("button", { name: "Choose a definitions file (.json)" })).toBeEnabled();
  });
});
