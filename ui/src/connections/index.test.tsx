import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { TooltipProvider } from "../kit/menus";
import { ConnectionDialogsHost } from "../shell/dialogs";
import { useUiStore } from "../shell/uiStore";
import "./index";
import { callsOf, connectionsBridge } from "./testBridge";
import { savedProfile } from "./testProfiles";

function renderHost() {
  render(
    <TooltipProvider>
      <ConnectionDialogsHost />
    </TooltipProvider>,
  );
  return userEvent.setup();
}

describe("the connections feature in the dialog host", () => {
  it("opens the form for a new connection and for duplicating a saved one, and the import and export dialog", async () => {
    const invoke = connectionsBridge({ get_connection_profile: savedProfile({ id: "p1" }) });
    const user = renderHost();
    act(() => useUiStore.getState().setConnectionDialog({ mode: "new" }));
    expect(await screen.findByRole("dialog", { name: "New connection" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(useUiStore.getState().connectionDialog).toBeNull();

    act(() => useUiStore.getState().setConnectionDialog({ mode: "duplicate", id: "p1" }));
    expect(await screen.findByRole("dialog", { name: "New connection from Orders EU" })).toBeInTheDocument();
    expect(callsOf(invoke, "get_connection_profile")).toContainEqual({ id: "p1" });
    await user.keyboard("{Escape}");
    expect(useUiStore.getState().connectionDialog).toBeNull();

    act(() => useUiStore.getState().setImportExportOpen(true));
    expect(await screen.findByRole("dialog", { name: "Import and export connections" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    expect(useUiStore.getState().importExportOpen).toBe(false);
  });
});
