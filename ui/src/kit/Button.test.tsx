import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { Kbd } from "./KeyHints";

describe("Button", () => {
  it("is a 28 px secondary button without variant or size", () => {
    render(<Button>Refresh</Button>);
    const button = screen.getByRole("button", { name: "Refresh" });
    expect(button).toHaveAttribute("data-slot", "button");
    expect(button).toHaveAttribute("data-variant", "secondary");
    expect(button).toHaveAttribute("data-size", "default");
    expect(button).toHaveClass("h-7", "border-field-line");
  });

  it.each([
    ["default", "h-7"],
    ["sm", "h-6"],
    ["icon", "size-7"],
    ["icon-sm", "size-6"],
    ["icon-xs", "size-5"],
  ] as const)("size %s is %s", (size, box) => {
    render(
      <Button size={size} aria-label="Close">
        x
      </Button>,
    );
    expect(screen.getByRole("button", { name: "Close" })).toHaveClass(box);
  });

  it("gives a link no height of its own", () => {
    render(<Button variant="link">Try again</Button>);
    const button = screen.getByRole("button", { name: "Try again" });
    expect(button).toHaveAttribute("data-variant", "link");
    expect(button).not.toHaveClass("h-7");
  });

  it("renders its single child with the button's look and attributes with asChild", () => {
    render(
      <Button asChild variant="primary" size="sm">
        <a href="https://example.com/docs">Docs</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Docs" });
    expect(link).toHaveAttribute("data-slot", "button");
    expect(link).toHaveAttribute("data-variant", "primary");
    expect(link).toHaveClass("bg-accent", "h-6");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("ignores clicks while disabled", async () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        Purge
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Purge" });
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toHaveClass("disabled:opacity-45");
  });

  it("as a disabled ghost menu trigger takes no pointer input and does not open the menu", async () => {
    // jsdom doesn't load the generated stylesheet; this is the rule Tailwind writes for the class.
    const style = document.createElement("style");
    style.textContent = ".disabled\\:pointer-events-none:disabled { pointer-events: none; }";
    document.head.append(style);
    try {
      render(
        <DropdownMenu.Root>
          <DropdownMenu.Trigger asChild>
            <Button variant="ghost" disabled>
              Actions
            </Button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content>
              <DropdownMenu.Item>Delete</DropdownMenu.Item>
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>,
      );
      const trigger = screen.getByRole("button", { name: "Actions" });
      await expect(userEvent.click(trigger)).rejects.toThrow(/pointer-events: none/);
      await userEvent.keyboard("{Tab}{Enter}");
      expect(screen.queryByRole("menu")).toBeNull();
      expect(trigger).toHaveClass("disabled:opacity-45");
    } finally {
      style.remove();
    }
  });

  it("turns a key cap inside a primary button translucent white", () => {
    render(
      <Button variant="primary">
        Publish <Kbd>Ctrl ⏎</Kbd>
      </Button>,
    );
    expect(screen.getByRole("button")).toHaveClass("[&_[data-slot=kbd]]:bg-white/15");
    expect(screen.getByText("Ctrl ⏎")).toHaveAttribute("data-slot", "kbd");
  });
});
