import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Banner } from "./Banner";

describe("Banner", () => {
  it.each([
    ["crit", "alert"],
    ["warn", "status"],
    ["info", "status"],
  ] as const)("a %s banner has the role %s", (tone, role) => {
    render(
      <Banner tone={tone}>
        This connection is <b>read-only</b>.
      </Banner>,
    );
    expect(screen.getByRole(role)).toHaveTextContent("This connection is read-only.");
  });

  it("shows its actions after the text", () => {
    render(
      <Banner tone="warn" actions={<button type="button">Retry</button>}>
        Couldn't load.
      </Banner>,
    );
    const banner = screen.getByRole("status");
    const action = screen.getByRole("button", { name: "Retry" });
    expect(banner).toContainElement(action);
    expect(banner.textContent).toBe("Couldn't load.Retry");
  });
});
