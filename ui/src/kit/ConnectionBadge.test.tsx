import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ConnectionBadge } from "./ConnectionBadge";

describe("ConnectionBadge", () => {
  it.each([
    ["sm", "PE"],
    ["md", "PE"],
    ["dot", ""],
  ] as const)("%s shows %j, hidden from assistive technology", (size, text) => {
    const { container } = render(<ConnectionBadge name="prod-eu.west" color="#3574F0" size={size} />);
    const badge = container.firstElementChild as HTMLElement;
    expect(badge).toHaveTextContent(text === "" ? /^$/ : text);
    expect(badge).toHaveAttribute("aria-hidden", "true");
    expect(badge.style.backgroundColor).toBe("rgb(53, 116, 240)");
  });

  it("is small by default", () => {
    const { container } = render(<ConnectionBadge name="x" color="#4FA25A" />);
    expect(container.firstElementChild).toHaveAttribute("data-size", "sm");
    expect(container.firstElementChild).toHaveTextContent("X");
  });
});
