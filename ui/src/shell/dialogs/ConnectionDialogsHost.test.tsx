import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useUiStore } from "../uiStore";
import { confirm, useConfirmStore } from "./confirmStore";
import type { ConnectionFormProps, EditConnectionDialogProps, ImportExportDialogProps } from "./connectionDialogs";
import { ConnectionDialogsHost } from "./ConnectionDialogsHost";
import type { ObjectDialogProps } from "./dialogKinds";
import { DialogFrame } from "./DialogFrame";
import { openDialog, useDialogStore } from "./dialogStore";
import { registerObjectDialogs } from "./objectDialogs";

// A field whose text shows whether a dialog was created anew.
function Note() {
  const [text, setText] = useState("");
  return <input aria-label="Note" value={text} onChange={(event) => setText(event.target.value)} />;
}

vi.mock("./connectionDialogs", () => ({
  connectionDialogLoaders: {
    form: async () => ({
      default: ({ onSaved, onCancel }: ConnectionFormProps) => (
        <DialogFrame title="New connection" onClose={onCancel}>
          <button onClick={onSaved}>Save</button>
        </DialogFrame>
      ),
    }),
    edit: async () => ({
      default: ({ id, duplicate, onClose }: EditConnectionDialogProps) => (
        <DialogFrame title={`${duplicate ? "Duplicate" : "Edit"} ${id}`} onClose={onClose}>
          <Note />
        </DialogFrame>
      ),
    }),
    importExport: async () => ({
      default: ({ onClose }: ImportExportDialogProps) => <DialogFrame title="Import / export" onClose={onClose} />,
    }),
  },
}));

registerObjectDialogs({
  "purge-queue": async () => ({
    default: ({ context, onClose }: ObjectDialogProps) => <DialogFrame title={`Purge ${context.name}`} onClose={onClose} />,
  }),
});

beforeEach(() => {
  useUiStore.setState({ connectionDialog: null, importExportOpen: false });
  useDialogStore.setState({ open: null });
  useConfirmStore.setState({ pending: null });
});

describe("ConnectionDialogsHost", () => {
  it("shows the new-connection form, which closes itself on save", async () => {
    const user = userEvent.setup();
    render(<ConnectionDialogsHost />);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    act(() => useUiStore.getState().setConnectionDialog({ mode: "new" }));
    await user.click(await screen.findByRole("button", { name: "Save" }));
    expect(useUiStore.getState().connectionDialog).toBeNull();
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("replaces editing a profile with a fresh dialog for duplicating it", async () => {
    const user = userEvent.setup();
    render(<ConnectionDialogsHost />);
    act(() => useUiStore.getState().setConnectionDialog({ mode: "edit", id: "a" }));
    await user.type(await screen.findByRole("textbox", { name: "Note" }), "changed");
    act(() => useUiStore.getState().setConnectionDialog({ mode: "duplicate", id: "a" }));
    expect(await screen.findByRole("dialog", { name: "Duplicate a" })).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Note" })).toHaveValue("");
    await user.keyboard("{Escape}");
    expect(useUiStore.getState().connectionDialog).toBeNull();
  });

  it("keeps the import and export dialog back while a connection dialog is open", async () => {
    const user = userEvent.setup();
    render(<ConnectionDialogsHost />);
    act(() => useUiStore.getState().setConnectionDialog({ mode: "edit", id: "a" }));
    await screen.findByRole("dialog", { name: "Edit a" });
    act(() => useUiStore.getState().setImportExportOpen(true));
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    await user.keyboard("{Escape}");
    expect(await screen.findByRole("dialog", { name: "Import / export" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    expect(useUiStore.getState().importExportOpen).toBe(false);
  });

  it("puts a confirmation above the object dialog that asked it, and goes back to that dialog after", async () => {
    const user = userEvent.setup();
    render(<ConnectionDialogsHost />);
    act(() => openDialog("purge-queue", { connectionId: "c1", name: "orders" }));
    const objectDialog = await screen.findByRole("dialog", { name: "Purge orders" });
    let answer!: Promise<boolean>;
    act(() => {
      answer = confirm({ title: "Purge now?", message: "All of it.", confirmLabel: "Purge", danger: true });
    });
    const confirmation = screen.getByRole("dialog", { name: "Purge now?" });
    expect(objectDialog.compareDocumentPosition(confirmation) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveFocus();
    // Escape answers the confirmation only; the object dialog stays open.
    await user.keyboard("{Escape}");
    await expect(answer).resolves.toBe(false);
    expect(screen.getByRole("dialog", { name: "Purge orders" })).toBeInTheDocument();
    expect(useDialogStore.getState().open).not.toBeNull();
  });
});
