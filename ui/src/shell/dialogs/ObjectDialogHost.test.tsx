import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ObjectDialogProps } from "./dialogKinds";
import { DialogFrame } from "./DialogFrame";
import { openDialog, useDialogStore } from "./dialogStore";
import { ObjectDialogHost } from "./ObjectDialogHost";
import { registerObjectDialogs } from "./objectDialogs";

// Stand-ins for two kinds' dialogs, each with a field whose text shows whether the dialog is fresh.
function FakeDialog({ title, context, onClose }: ObjectDialogProps & { title: string }) {
  const [text, setText] = useState("");
  return (
    <DialogFrame title={`${title} ${context.name ?? ""}`.trim()} onClose={onClose}>
      <input aria-label="Note" value={text} onChange={(event) => setText(event.target.value)} />
      <p>{`${context.connectionId} ${context.vhost ?? "-"} ${JSON.stringify(context.data ?? null)}`}</p>
    </DialogFrame>
  );
}

const loads = vi.hoisted(() => ({ count: 0 }));

registerObjectDialogs({
  "purge-queue": async () => {
    loads.count += 1;
    return { default: (props: ObjectDialogProps) => <FakeDialog title="Purge" {...props} /> };
  },
  "delete-queue": async () => ({ default: (props: ObjectDialogProps) => <FakeDialog title="Delete" {...props} /> }),
});

beforeEach(() => {
  useDialogStore.setState({ open: null });
});

describe("ObjectDialogHost", () => {
  it("shows nothing until a dialog is opened, then the kind's dialog with its context", async () => {
    render(<ObjectDialogHost />);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    act(() => openDialog("purge-queue", { connectionId: "c1", vhost: "/", name: "orders", data: { target: "origin" } }));
    expect(await screen.findByRole("dialog", { name: "Purge orders" })).toBeInTheDocument();
    expect(screen.getByText('c1 / {"target":"origin"}')).toBeInTheDocument();
  });

  it.each([
    ["Escape", (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["the close button", (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Close" }))],
  ])("closes the dialog and clears the store on %s", async (_case, close) => {
    const user = userEvent.setup();
    render(<ObjectDialogHost />);
    act(() => openDialog("purge-queue", { connectionId: "c1", name: "orders" }));
    await screen.findByRole("dialog");
    await close(user);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(useDialogStore.getState().open).toBeNull();
  });

  it("replaces an open dialog with the next one, and shows no earlier one after closing", async () => {
    const user = userEvent.setup();
    render(<ObjectDialogHost />);
    act(() => openDialog("purge-queue", { connectionId: "c1", name: "orders" }));
    await screen.findByRole("dialog", { name: "Purge orders" });
    act(() => openDialog("delete-queue", { connectionId: "c1", name: "orders" }));
    expect(await screen.findByRole("dialog", { name: "Delete orders" })).toBeInTheDocument();
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("starts every opening afresh, also of the same kind, and loads the kind's code once", async () => {
    const user = userEvent.setup();
    render(<ObjectDialogHost />);
    act(() => openDialog("purge-queue", { connectionId: "c1", name: "orders" }));
    await user.type(await screen.findByRole("textbox", { name: "Note" }), "half typed");
    act(() => openDialog("purge-queue", { connectionId: "c1", name: "invoices" }));
    await screen.findByRole("dialog", { name: "Purge invoices" });
    expect(screen.getByRole("textbox", { name: "Note" })).toHaveValue("");
    await user.keyboard("{Escape}");
    act(() => openDialog("purge-queue", { connectionId: "c1", name: "orders" }));
    expect(await screen.findByRole("textbox", { name: "Note" })).toHaveValue("");
    // The code was fetched on the first opening only, whichever test opened it first.
    expect(loads.count).toBe(1);
  });

  it("opens nothing for a kind whose dialog has not been given", () => {
    render(<ObjectDialogHost />);
    act(() => openDialog("publish", { connectionId: "c1" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("offers openDialog to a page under automation while mounted", async () => {
    Object.defineProperty(navigator, "webdriver", { configurable: true, get: () => true });
    try {
      const { unmount } = render(<ObjectDialogHost />);
      expect(window.__velmoraAutomation__?.openDialog).toBe(openDialog);
      act(() => window.__velmoraAutomation__!.openDialog!("purge-queue", { connectionId: "c1", name: "jobs" }));
      expect(await screen.findByRole("dialog", { name: "Purge jobs" })).toBeInTheDocument();
      unmount();
      expect(window.__velmoraAutomation__?.openDialog).toBeUndefined();
    } finally {
      delete (navigator as { webdriver?: boolean }).webdriver;
    }
  });

  it("finds a dialog registered after the host rendered, and refuses a second registration of a kind", async () => {
    render(<ObjectDialogHost />);
    registerObjectDialogs({ "create-vhost": async () => ({ default: (props) => <FakeDialog title="New vhost" {...props} /> }) });
    act(() => openDialog("create-vhost", { connectionId: "c1" }));
    expect(await screen.findByRole("dialog", { name: "New vhost" })).toBeInTheDocument();
    expect(() => registerObjectDialogs({ "create-vhost": async () => ({ default: () => null }) })).toThrow(
      'The object dialog "create-vhost" is registered twice',
    );
  });
});
