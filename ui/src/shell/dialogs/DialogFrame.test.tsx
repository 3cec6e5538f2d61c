import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { DialogFrame } from "./DialogFrame";

function renderFrame(props: Partial<Parameters<typeof DialogFrame>[0]> = {}) {
  const user = userEvent.setup();
  const onClose = vi.fn();
  render(
    <DialogFrame title="New queue" onClose={onClose} {...props}>
      <input aria-label="Name" />
    </DialogFrame>,
  );
  return { user, onClose, dialog: screen.getByRole("dialog", { name: "New queue" }) };
}

describe("DialogFrame", () => {
  it("is a titled dialog with a header, a body and a close button, and no description", () => {
    const { dialog } = renderFrame();
    expect(dialog).toHaveAttribute("data-slot", "dialog-content");
    expect(dialog).not.toHaveAttribute("aria-describedby");
    expect(dialog.querySelector('[data-slot="dialog-header"] [data-slot="dialog-title"]')).toHaveTextContent("New queue");
    expect(dialog.querySelector('[data-slot="dialog-body"]')).toContainElement(screen.getByRole("textbox", { name: "Name" }));
    expect(dialog.querySelector('[data-slot="dialog-footer"]')).toBeNull();
    expect(screen.getByRole("button", { name: "Close" })).toHaveAttribute("data-slot", "dialog-close");
  });

  it("marks a danger dialog with a warning icon before the title", () => {
    const { dialog } = renderFrame({ danger: true });
    const header = dialog.querySelector('[data-slot="dialog-header"]')!;
    expect(header.firstElementChild?.tagName.toLowerCase()).toBe("svg");
    expect(header.firstElementChild).toHaveClass("text-danger");
  });

  it("puts the subheader under the header and the footer in a footer row", () => {
    const { dialog } = renderFrame({ subheader: <span>Virtual host /</span>, footer: <button>Create</button> });
    expect(dialog.querySelector('[data-slot="dialog-header"]')?.nextElementSibling).toHaveTextContent("Virtual host /");
    expect(dialog.querySelector('[data-slot="dialog-footer"]')).toContainElement(screen.getByRole("button", { name: "Create" }));
  });

  it("keeps within the given width and the window", () => {
    const { dialog } = renderFrame({ width: 576 });
    expect(dialog.style.maxWidth).toBe("min(576px, calc(100vw - 32px))");
  });

  it.each([
    ["Escape", (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["the close button", (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Close" }))],
    [
      "a click outside",
      (user: ReturnType<typeof userEvent.setup>) =>
        user.pointer({ keys: "[MouseLeft]", target: document.querySelector('[data-slot="dialog-overlay"]')! }),
    ],
  ])("calls onClose on %s", async (_case, close) => {
    const { user, onClose } = renderFrame();
    await close(user);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
