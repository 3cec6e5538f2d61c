import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { Switch } from "./Switch";

describe("Switch", () => {
  it("turns on and off by click and by keyboard", async () => {
    render(<Switch aria-label="Auto refresh" />);
    const toggle = screen.getByRole("switch", { name: "Auto refresh" });
    expect(toggle).toHaveAttribute("data-slot", "switch");
    expect(toggle).toHaveAttribute("data-size", "default");
    await userEvent.click(toggle);
    expect(toggle).toBeChecked();
    await userEvent.keyboard("{Enter}");
    expect(toggle).not.toBeChecked();
    await userEvent.keyboard(" ");
    expect(toggle).toBeChecked();
  });

  it("stays put while disabled", async () => {
    render(<Switch aria-label="Auto refresh" size="sm" disabled defaultChecked />);
    const toggle = screen.getByRole("switch");
    expect(toggle).toHaveAttribute("data-size", "sm");
    await userEvent.click(toggle);
    expect(toggle).toBeChecked();
  });
});
