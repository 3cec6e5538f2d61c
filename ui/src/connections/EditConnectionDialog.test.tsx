import { act, render, screen } from "@testing-library/react";
import { Toaster } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "../kit/menus";
import { EditConnectionDialog } from "./EditConnectionDialog";
import { connectionsBridge } from "./testBridge";
import { savedProfile } from "./testProfiles";

let invoke: ReturnType<typeof connectionsBridge>;

beforeEach(() => {
  invoke = connectionsBridge();
});

function renderDialog(duplicate: boolean) {
  const onClose = vi.fn();
  const view = render(
    <TooltipProvider>
      <EditConnectionDialog id="p1" duplicate={duplicate} onClose={onClose} />
      <Toaster />
    </TooltipProvider>,
  );
  return { onClose, view };
}

describe("EditConnectionDialog", () => {
  it.each([
    [false, "Edit connection · Orders EU"],
    [true, "New connection from Orders EU"],
  ])("loads the profile, then shows the form (duplicate: %s)", async (duplicate, title) => {
    invoke.mockResolvedValue(savedProfile({ id: "p1" }));
    renderDialog(duplicate);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(await screen.findByRole("dialog", { name: title })).toBeInTheDocument();
    expect(invoke).toHaveBeenCalledWith("get_connection_profile", { id: "p1" });
  });

  it("closes with a toast when the profile can't be loaded", async () => {
    invoke.mockRejectedValue("not found: connection profile p1");
    const { onClose } = renderDialog(false);
    expect(await screen.findByText("Couldn't open the connection")).toBeInTheDocument();
    expect(screen.getByText("not found: connection profile p1")).toBeInTheDocument();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("ignores an answer that comes after it was closed", async () => {
    let fail!: (reason: string) => void;
    invoke.mockReturnValue(new Promise((_, reject) => (fail = reject)));
    const { onClose, view } = renderDialog(false);
    view.unmount();
    await act(async () => fail("late"));
    expect(onClose).not.toHaveBeenCalled();
  });
});
