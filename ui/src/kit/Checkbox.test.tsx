import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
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

describe("Checkbox mark", () => {
  // The page's rule that draws the icon set with 1.75 px strokes.
  const iconRule = document.createElement("style");
  iconRule.textContent = "svg.lucide { stroke-width: 1.75; }";
  beforeAll(() => document.head.append(iconRule));
  afterAll(() => iconRule.remove());

  it.each([
    [true, "check"],
    ["indeterminate", "bar"],
  ] as const)("checked %s draws its %s with a 3 px stroke over the page's icon stroke", (checked, _mark) => {
    render(<Checkbox aria-label="Durable" checked={checked} />);
    const marks = screen.getByRole("checkbox").querySelectorAll("svg");
    expect(marks.length).toBeGreaterThan(0);
    for (const mark of marks) expect(getComputedStyle(mark).strokeWidth).toBe("3");
  });
});
