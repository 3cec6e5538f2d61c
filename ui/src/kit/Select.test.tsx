import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./Select";

// The select primitive uses pointer capture and scrolling that jsdom lacks.
beforeEach(() => {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});

function QueueType({ onValueChange = vi.fn(), value }: { onValueChange?: (value: string) => void; value?: string }) {
  return (
    <Select value={value} onValueChange={onValueChange}>
      <SelectTrigger aria-label="Queue type" size="sm">
        <SelectValue placeholder="Choose a type" />
      </SelectTrigger>
      <SelectContent position="popper">
        <SelectItem value="classic">Classic</SelectItem>
        <SelectItem value="quorum">Quorum</SelectItem>
        <SelectItem value="stream" disabled>
          Stream
        </SelectItem>
      </SelectContent>
    </Select>
  );
}

describe("Select", () => {
  it("shows the placeholder until a value is chosen, and carries its size", () => {
    render(<QueueType />);
    const trigger = screen.getByRole("combobox", { name: "Queue type" });
    expect(trigger).toHaveTextContent("Choose a type");
    expect(trigger).toHaveAttribute("data-slot", "select-trigger");
    expect(trigger).toHaveAttribute("data-size", "sm");
  });

  it("opens from the keyboard and chooses the highlighted option", async () => {
    const onValueChange = vi.fn();
    render(<QueueType onValueChange={onValueChange} />);
    screen.getByRole("combobox", { name: "Queue type" }).focus();
    await userEvent.keyboard("{Enter}");
    const list = screen.getByRole("listbox");
    expect(list).toHaveAttribute("data-slot", "select-content");
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(onValueChange).toHaveBeenCalledWith("quorum");
  });

  it("marks the chosen option and skips a disabled one", async () => {
    render(<QueueType value="classic" />);
    const trigger = screen.getByRole("combobox", { name: "Queue type" });
    expect(trigger).toHaveTextContent("Classic");
    await userEvent.click(trigger);
    expect(screen.getByRole("option", { name: "Classic" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("option", { name: "Stream" })).toHaveAttribute("aria-disabled", "true");
  });
});
