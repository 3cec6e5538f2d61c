import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { TileRow } from "./TileRow";

describe("TileRow", () => {
  it("makes a tile with onClick a button with its title as tooltip", async () => {
    const onClick = vi.fn();
    render(<TileRow items={[{ label: "Consumers", value: "3", onClick, title: "Show consumers" }]} />);
    const tile = screen.getByRole("button", { name: /Consumers/ });
    expect(tile).toHaveAttribute("title", "Show consumers");
    await userEvent.click(tile);
    expect(onClick).toHaveBeenCalledOnce();
  });

  it("keeps a tile without onClick out of the button role", () => {
    render(<TileRow items={[{ label: "Ready", value: "12" }]} />);
    expect(screen.queryByRole("button")).toBeNull();
    expect(screen.getByText("Ready")).toBeInTheDocument();
    expect(screen.getByText("12")).toBeInTheDocument();
  });

  it("shows a detail unless it is null", () => {
    render(
      <TileRow
        items={[
          { label: "Memory", value: "1.5 MiB", detail: "3 replicas" },
          { label: "Total", value: "9", detail: null },
        ]}
      />,
    );
    expect(screen.getByText("3 replicas")).toBeInTheDocument();
    expect(screen.getByText("9").nextElementSibling).toBeNull();
  });

  it.each([
    ["ok", "text-ok"],
    ["warn", "text-warn"],
    ["crit", "text-danger"],
    ["idle", "text-fg"],
    ["info", "text-fg"],
  ] as const)("a %s value is in %s", (tone, colour) => {
    render(<TileRow items={[{ label: "L", value: "42", tone }]} />);
    expect(screen.getByText("42")).toHaveClass(colour);
  });
});
