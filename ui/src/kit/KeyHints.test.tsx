import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { KeyHints } from "./KeyHints";

describe("KeyHints", () => {
  it("shows each label followed by its key cap", () => {
    const { container } = render(
      <KeyHints
        hints={[
          { label: "Republish", key: "R" },
          { label: "Copy", key: "Ctrl C" },
        ]}
      />,
    );
    const keys = Array.from(container.querySelectorAll("kbd"), (key) => key.textContent);
    expect(keys).toEqual(["R", "Ctrl C"]);
    expect(screen.getByText("Republish").nextElementSibling).toHaveTextContent("R");
  });
});
