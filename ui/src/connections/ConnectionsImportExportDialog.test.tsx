import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { ImportPreviewEntry } from "../data/connectionsExport";
import { useConnectionsStore } from "../data/connectionsStore";
import { ConnectionsImportExportDialog } from "./ConnectionsImportExportDialog";
import { callsOf, connectionsBridge } from "./testBridge";

type Handlers = Parameters<typeof connectionsBridge>[0];

const entry = (index: number, change: Partial<ImportPreviewEntry> = {}): ImportPreviewEntry => ({
  index,
  name: `conn ${index}`,
  address: `https://h${index}:15671`,
  warning: null,
  error: null,
  exists: false,
  ...change,
});

const preview = [
  entry(0),
  entry(1, { exists: true }),
  entry(2, { name: "", address: "", error: "\"Imported connection 3\" can't be read: missing field `source`" }),
  entry(3, { warning: "The colour was dropped." }),
];

const saved = { id: "n1", name: "conn 0", color: null, environment: "development", summary: "https://h0:15671", readOnly: false, typedConfirmation: false };

function setUp(handlers: Handlers = {}) {
  const invoke = connectionsBridge({
    "plugin:dialog|save": "/tmp/out/connections.json",
    "plugin:dialog|open": "/tmp/in/export.json",
    export_connections: { exported: 2 },
    preview_connections_import: preview,
    import_connections: { imported: 1, errors: [], warnings: [] },
    list_connection_profiles: [saved],
    ...handlers,
  });
  const onClose = vi.fn();
  render(<ConnectionsImportExportDialog onClose={onClose} />);
  return { invoke, onClose, user: userEvent.setup() };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const footer = () => document.querySelector<HTMLElement>("[data-slot=dialog-footer]")!;
const closeButton = () => within(footer()).getByRole("button", { name: "Close" });
const footerError = () => document.querySelector("[data-slot=dialog-footer] [role=alert]")!;
const row = (name: string) => screen.getByText(name).closest("label")!;

describe("exporting", () => {
  it("warns about plaintext secrets while they are included", async () => {
    const { user } = setUp();
    expect(screen.getByRole("dialog", { name: "Import and export connections" })).toBeInTheDocument();
    const warning = "The file will contain plaintext credentials - store it somewhere safe.";
    expect(screen.queryByText(warning)).not.toBeInTheDocument();
    await user.click(screen.getByRole("checkbox", { name: "Include passwords (plaintext) in the exported file" }));
    expect(screen.getByText(warning)).toBeInTheDocument();
    await user.click(screen.getByRole("checkbox", { name: "Include passwords (plaintext) in the exported file" }));
    expect(screen.queryByText(warning)).not.toBeInTheDocument();
  });

  it.each([
    [false, 2, "Exported 2 connections."],
    [true, 1, "Exported 1 connection."],
    [false, 0, "Exported 0 connections."],
  ])("writes the chosen file (secrets: %s) and says how many went", async (secrets, exported, text) => {
    const { invoke, user } = setUp({ export_connections: { exported } });
    if (secrets) await user.click(screen.getByRole("checkbox", { name: /Include passwords/ }));
    await user.click(button("Export to file..."));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(callsOf(invoke, "plugin:dialog|save")).toEqual([{ defaultPath: "connections.json", filters: [{ name: "JSON", extensions: ["json"] }] }]);
    expect(callsOf(invoke, "export_connections")).toEqual([{ destPath: "/tmp/out/connections.json", includeSecrets: secrets }]);
  });

  it("does nothing when the save dialog is cancelled, and shows a failure in the footer", async () => {
    const { invoke, user } = setUp({ "plugin:dialog|save": null });
    await user.click(button("Export to file..."));
    expect(callsOf(invoke, "export_connections")).toEqual([]);

    invoke.mockImplementation(async (command: string) => {
      if (command === "plugin:dialog|save") return "/ro/connections.json";
      throw "io error: Permission denied (os error 13)";
    });
    await user.click(button("Export to file..."));
    expect(await within(footerError() as HTMLElement).findByText("io error: Permission denied (os error 13)")).toBeInTheDocument();
    expect(footerError()).toHaveAttribute("title", "io error: Permission denied (os error 13)");
  });
});

describe("native file dialogs", () => {
  it.each([
    ["export", "plugin:dialog|save", "Export to file...", "export_connections"],
    ["import", "plugin:dialog|open", "Choose file...", "preview_connections_import"],
  ])("show a save or open dialog that fails to open (%s) in the footer and go no further", async (_case, dialog, name, command) => {
    const { invoke, user } = setUp({ [dialog]: () => Promise.reject("the dialog portal is not available") });
    await user.click(button(name));
    expect(await within(footerError() as HTMLElement).findByText("the dialog portal is not available")).toBeInTheDocument();
    expect(callsOf(invoke, command)).toEqual([]);
    expect(button(name)).toBeEnabled();
  });
});

describe("importing", () => {
  it("previews the file with the new readable entries ticked and unreadable ones locked", async () => {
    const { invoke, user } = setUp();
    await user.click(button("Choose file..."));
    expect(await screen.findByText("2 of 4 selected")).toBeInTheDocument();
    expect(callsOf(invoke, "plugin:dialog|open")).toEqual([{ multiple: false, directory: false, filters: [{ name: "JSON", extensions: ["json"] }] }]);
    expect(callsOf(invoke, "preview_connections_import")).toEqual([{ srcPath: "/tmp/in/export.json" }]);
    expect(button("Choose another file...")).toBeInTheDocument();

    expect(within(row("conn 0")).getByRole("checkbox")).toBeChecked();
    const existing = row("conn 1");
    expect(within(existing).getByRole("checkbox")).not.toBeChecked();
    expect(existing).toHaveTextContent("already saved");
    const unreadable = row("(unnamed)");
    expect(within(unreadable).getByRole("checkbox")).toBeDisabled();
    expect(unreadable).toHaveClass("cursor-not-allowed");
    expect(unreadable).toHaveTextContent("can't import");
    expect(unreadable).toHaveTextContent("Can't import: \"Imported connection 3\" can't be read: missing field `source`");
    const warned = row("conn 3");
    expect(warned).toHaveTextContent("needs attention");
    expect(warned).toHaveTextContent("The colour was dropped.");
    expect(within(warned).getByRole("checkbox")).toBeChecked();
    expect(within(warned).getByTitle("https://h3:15671")).toBeInTheDocument();

    expect(closeButton()).toHaveAttribute("data-variant", "ghost");
    expect(button("Import 2 connections")).toBeEnabled();
  });

  it("selects all readable entries, then none, and imports the chosen ones in ascending order", async () => {
    const { invoke, user } = setUp();
    await user.click(button("Choose file..."));
    const all = await screen.findByRole("checkbox", { name: "Select all" });
    expect(all).not.toBeChecked();
    await user.click(all);
    expect(all).toBeChecked();
    expect(screen.getByText("3 of 4 selected")).toBeInTheDocument();
    expect(within(row("(unnamed)")).getByRole("checkbox")).not.toBeChecked();
    await user.click(all);
    expect(screen.getByText("0 of 4 selected")).toBeInTheDocument();
    expect(button("Import 0 connections")).toBeDisabled();

    await user.click(within(row("conn 3")).getByRole("checkbox"));
    await user.click(within(row("conn 0")).getByRole("checkbox"));
    await user.click(screen.getByText("conn 1"));
    expect(button("Import 3 connections")).toBeEnabled();
    await user.click(button("Import 3 connections"));
    expect(callsOf(invoke, "import_connections")).toEqual([{ srcPath: "/tmp/in/export.json", selected: [0, 1, 3] }]);
  });

  it("shows the result, drops the list and refreshes the saved profiles", async () => {
    const { invoke, user } = setUp({
      preview_connections_import: [entry(0)],
      import_connections: { imported: 1, errors: ["\"b\" could not be saved"], warnings: ["\"a\": the key file is missing"] },
    });
    await user.click(button("Choose file..."));
    await user.click(await screen.findByRole("button", { name: "Import 1 connection" }));
    const result = await screen.findByText("Imported 1 connection.");
    expect(result.closest("[role=status]")).not.toBeNull();
    expect(within(screen.getByRole("list", { name: "Warnings" })).getByText("\"a\": the key file is missing")).toBeInTheDocument();
    expect(within(screen.getByRole("list", { name: "Errors" })).getByText("\"b\" could not be saved")).toBeInTheDocument();
    expect(screen.queryByRole("checkbox", { name: "Select all" })).not.toBeInTheDocument();
    expect(button("Choose file...")).toBeInTheDocument();
    expect(closeButton()).toHaveAttribute("data-variant", "secondary");
    expect(callsOf(invoke, "list_connection_profiles")).toHaveLength(1);
    expect(useConnectionsStore.getState().profiles).toEqual([saved]);
  });

  it("keeps the preview after a failed import and still refreshes the profiles, as earlier entries may be saved", async () => {
    const { invoke, user } = setUp({ preview_connections_import: [entry(0), entry(1)] });
    await user.click(button("Choose file..."));
    invoke.mockImplementation(async (command: string) => {
      if (command === "import_connections") throw "secret store error: the keyring is locked";
      if (command === "list_connection_profiles") return [saved];
      return null;
    });
    await user.click(await screen.findByRole("button", { name: "Import 2 connections" }));
    expect(await within(footerError() as HTMLElement).findByText("secret store error: the keyring is locked")).toBeInTheDocument();
    expect(screen.getByText("2 of 2 selected")).toBeInTheDocument();
    expect(button("Import 2 connections")).toBeEnabled();
    expect(callsOf(invoke, "list_connection_profiles")).toHaveLength(1);
    expect(useConnectionsStore.getState().profiles).toEqual([saved]);
  });

  it("opens with nothing ticked when every entry is saved already", async () => {
    const { user } = setUp({ preview_connections_import: [entry(0, { exists: true }), entry(1, { exists: true })] });
    await user.click(button("Choose file..."));
    expect(await screen.findByText("0 of 2 selected")).toBeInTheDocument();
    expect(button("Import 0 connections")).toBeDisabled();
  });

  it("keeps an earlier preview when another file isn't an export, and ignores a cancelled or multiple choice", async () => {
    const { invoke, user } = setUp();
    await user.click(button("Choose file..."));
    await screen.findByText("2 of 4 selected");
    invoke.mockImplementation(async (command: string) => {
      if (command === "plugin:dialog|open") return "/tmp/in/other.json";
      throw "invalid input: Unrecognized file (expected a Velmora connections export)";
    });
    await user.click(button("Choose another file..."));
    expect(await within(footerError() as HTMLElement).findByText(/Unrecognized file/)).toBeInTheDocument();
    expect(screen.getByText("2 of 4 selected")).toBeInTheDocument();

    const previews = callsOf(invoke, "preview_connections_import").length;
    for (const answer of [null, ["/a.json", "/b.json"]]) {
      invoke.mockImplementation(async (command: string) => (command === "plugin:dialog|open" ? answer : null));
      await user.click(button("Choose another file..."));
    }
    expect(callsOf(invoke, "preview_connections_import")).toHaveLength(previews);
    expect(footerError()).toHaveTextContent(/Unrecognized file/);
  });

  it("turns its buttons off while a call runs, and closes by its own means", async () => {
    let answer!: (entries: ImportPreviewEntry[]) => void;
    const { onClose, user } = setUp({ preview_connections_import: () => new Promise((resolve) => (answer = resolve)) });
    await user.click(button("Choose file..."));
    expect(button("Choose file...")).toBeDisabled();
    expect(button("Export to file...")).toBeDisabled();
    expect(screen.getByRole("checkbox", { name: /Include passwords/ })).toBeDisabled();
    await act(async () => answer([entry(0)]));
    expect(button("Choose another file...")).toBeEnabled();
    await user.click(closeButton());
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
