import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ListCount } from "./ListCount";
import { Pager } from "./Pager";

describe("ListCount", () => {
  it("shows the grouped count and noun, the faint scope, then the extra content and the pager at the right", () => {
    const { container } = render(
      <ListCount
        count={12345}
        noun="queues"
        scope="in /billing"
        extra={<button type="button">Only with messages</button>}
        pager={<Pager page={1} pageCount={2} onPage={() => {}} />}
      />,
    );
    const strip = container.firstElementChild as HTMLElement;
    expect(strip).toHaveClass("h-8");
    expect(screen.getByText("12,345")).toHaveClass("font-mono");
    expect(screen.getByText("in /billing")).toHaveClass("text-fg-3");
    expect(strip.textContent).toBe("12,345queuesin /billingOnly with messages1 / 2");
    const extra = screen.getByRole("button", { name: "Only with messages" });
    const next = screen.getByRole("button", { name: "Next page" });
    expect(extra.compareDocumentPosition(next) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("shows a dash for an unknown count and leaves out a missing scope", () => {
    const { container } = render(<ListCount count={undefined} noun="connections" />);
    expect(container.textContent).toBe("–connections");
    expect(container.querySelector("[data-slot=list-count-scope]")).toBeNull();
  });
});
