import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { MissingValue, ToneLabel } from "./ToneLabel";

describe("ToneLabel", () => {
  it.each([
    ["ok", "text-ok"],
    ["warn", "text-warn"],
    ["crit", "text-danger"],
    ["idle", "text-fg-3"],
    ["info", "text-accent-text"],
  ] as const)("draws the %s icon in %s beside the text", (tone, colour) => {
    const { container } = render(<ToneLabel tone={tone}>running</ToneLabel>);
    expect(screen.getByText("running")).toBeInTheDocument();
    const icon = container.querySelector("svg")!;
    expect(icon).toHaveAttribute("aria-hidden", "true");
    expect(icon).toHaveClass(colour);
  });

  it("gives each tone its own icon", () => {
    const tones = ["ok", "warn", "crit", "idle", "info"] as const;
    const shapes = tones.map((tone) => {
      const { container, unmount } = render(<ToneLabel tone={tone}>x</ToneLabel>);
      const shape = container.querySelector("svg")!.innerHTML;
      unmount();
      return shape;
    });
    expect(new Set(shapes).size).toBe(tones.length);
  });
});

describe("MissingValue", () => {
  it("is an en dash", () => {
    render(<MissingValue />);
    expect(screen.getByText("–")).toBeInTheDocument();
  });
});
