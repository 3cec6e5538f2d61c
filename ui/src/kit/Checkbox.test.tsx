import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Checkbox } from "./Checkbox";

describe("Checkbox", () => {
  it("toggles by click and by Space", async () => {
    const onCheckedChange = vi.fn();
    render(<Checkbox aria-label="Durable" onCheckedChange={onCheckedChange} />);
    const box = screen.getByRole("checkbox", { name: "Durable" });
    expect(box).toHaveAttribute("data-slot", "checkbox");
    await userEvent.click(box);
    expect(box).toBeChecked();
    await userEvent.keyboard(" ");
    expect(box).not.toBeChecked();
    expect(onCheckedChange.mock.calls).toEqual([[true], [false]]);
  });

  it.each([
    [true, "true"],
    [false, "false"],
    ["indeterminate", "mixed"],
  ] as const)("checked %s reads aria-checked %s", (checked, aria) => {
    render(<Checkbox aria-label="All rows" checked={checked} />);
    expect(screen.getByRole("checkbox")).toHaveAttribute("aria-checked", aria);
  });

  it("does not change while disabled", async () => {
    render(<Checkbox aria-label="Durable" disabled />);
    const box = screen.getByRole("checkbox");
    await userEvent.click(box);
    expect(box).not.toBeChecked();
  });
});
