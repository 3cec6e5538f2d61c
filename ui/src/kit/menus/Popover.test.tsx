import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { Popover, PopoverContent, PopoverTrigger } from "./Popover";
import { stubResizeObserver } from "../../test/resizeObserver";

beforeEach(() => {
  stubResizeObserver();
});

async function openPopover(className?: string) {
  const user = userEvent.setup();
  render(
    <Popover>
      <PopoverTrigger>Columns</PopoverTrigger>
      <PopoverContent className={className} aria-label="Columns panel">
        <input aria-label="Find a column" />
      </PopoverContent>
    </Popover>,
  );
  await user.click(screen.getByRole("button", { name: "Columns" }));
  return { user, panel: screen.getByRole("dialog", { name: "Columns panel" }) };
}

describe("PopoverContent", () => {
  it.each([
    ["288 px wide by default", undefined, "w-72"],
    ["as wide as the caller says", "w-96 p-0", "w-96"],
  ])("is %s", async (_case, className, width) => {
    const { panel } = await openPopover(className);
    expect(panel.className.split(" ").filter((name) => name.startsWith("w-"))).toEqual([width]);
  });

  it("closes on Escape and gives the focus back to its trigger", async () => {
    const { user } = await openPopover();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Columns" })).toHaveFocus();
  });
});
