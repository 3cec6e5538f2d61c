import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { SectionBar } from "./SectionBar";

describe("SectionBar", () => {
  it.each([
    [3, "Headers3"],
    [0, "Headers0"],
    [null, "Headers"],
    [undefined, "Headers"],
  ])("with the count %s reads %j", (count, text) => {
    const { container } = render(<SectionBar count={count}>Headers</SectionBar>);
    expect(container.textContent).toBe(text);
  });

  it("puts the actions at the end", () => {
    render(<SectionBar actions={<button type="button">Copy</button>}>Payload</SectionBar>);
    const bar = screen.getByText("Payload").parentElement!;
    expect(bar.lastElementChild).toBe(screen.getByRole("button", { name: "Copy" }));
  });
});
