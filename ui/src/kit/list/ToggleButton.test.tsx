import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ToggleButton } from "./ToggleButton";

describe("ToggleButton", () => {
  it.each([
    [false, "false", true],
    [true, "true", false],
  ])("pressed %s is aria-pressed %s and asks for %s", async (pressed, aria, next) => {
    const onToggle = vi.fn();
    render(
      <ToggleButton pressed={pressed} onToggle={onToggle} title="Only with consumers">
        Consumers
      </ToggleButton>,
    );
    const button = screen.getByRole("button", { name: "Consumers" });
    expect(button).toHaveAttribute("aria-pressed", aria);
    expect(button).toHaveAttribute("title", "Only with consumers");
    expect(button).toHaveAttribute("data-variant", "secondary");
    expect(button).toHaveClass("aria-pressed:border-accent", "aria-pressed:text-accent-text");
    await userEvent.click(button);
    expect(onToggle).toHaveBeenCalledExactlyOnceWith(next);
  });
});
