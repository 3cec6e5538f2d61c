import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { EmptyState, ErrorState, LoadingState } from "./states";

describe("LoadingState", () => {
  it("is a status reading Loading… by default", () => {
    render(<LoadingState />);
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
  });

  it("takes another label", () => {
    render(<LoadingState label="Reading messages…" />);
    expect(screen.getByRole("status")).toHaveTextContent("Reading messages…");
  });
});

describe("ErrorState", () => {
  it.each([
    ["a text", "queue not found", "queue not found"],
    ["an error object", new Error("connection refused"), "connection refused"],
    ["another value", { status: 500 }, '{"status":500}'],
  ])("shows %s as an alert", (_label, error, text) => {
    render(<ErrorState error={error} />);
    expect(screen.getByRole("alert")).toHaveTextContent(text);
  });

  it("offers Try again only with onRetry", async () => {
    const onRetry = vi.fn();
    const { rerender } = render(<ErrorState error="boom" />);
    expect(screen.queryByRole("button")).toBeNull();
    rerender(<ErrorState error="boom" onRetry={onRetry} />);
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(onRetry).toHaveBeenCalledOnce();
  });
});

describe("EmptyState", () => {
  it("shows its title, text and action", () => {
    render(
      <EmptyState title="No bindings" action={<button type="button">Add binding</button>}>
        Nothing is bound to this queue.
      </EmptyState>,
    );
    expect(screen.getByText("No bindings")).toBeInTheDocument();
    expect(screen.getByText("Nothing is bound to this queue.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Add binding" })).toBeInTheDocument();
  });
});
