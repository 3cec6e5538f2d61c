import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { CodeTag } from "./CodeTag";

describe("CodeTag", () => {
  it("with a title is an abbreviation explained by it", () => {
    render(<CodeTag title="Survives a broker restart">durable</CodeTag>);
    const tag = screen.getByText("durable");
    expect(tag.tagName).toBe("ABBR");
    expect(tag).toHaveAttribute("title", "Survives a broker restart");
  });

  it("without a title is plain text", () => {
    render(<CodeTag>quorum</CodeTag>);
    const tag = screen.getByText("quorum");
    expect(tag.tagName).toBe("SPAN");
    expect(tag).not.toHaveAttribute("title");
  });
});
