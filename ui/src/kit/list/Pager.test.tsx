import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Pager } from "./Pager";

describe("Pager", () => {
  it.each([0, 1])("renders nothing for %i pages", (pageCount) => {
    const { container } = render(<Pager page={1} pageCount={pageCount} onPage={() => {}} />);
    expect(container).toBeEmptyDOMElement();
  });

  it.each([
    [1, true, false],
    [2, false, false],
    [3, false, true],
  ])("on page %i of 3 disables previous: %s, next: %s", (page, first, last) => {
    render(<Pager page={page} pageCount={3} onPage={() => {}} />);
    expect(screen.getByRole("button", { name: "Previous page" }).hasAttribute("disabled")).toBe(first);
    expect(screen.getByRole("button", { name: "Next page" }).hasAttribute("disabled")).toBe(last);
    expect(screen.getByText(`${page} / 3`)).toHaveClass("font-mono");
  });

  it("asks for the page before and after", async () => {
    const onPage = vi.fn();
    render(<Pager page={2} pageCount={3} onPage={onPage} />);
    await userEvent.click(screen.getByRole("button", { name: "Previous page" }));
    await userEvent.click(screen.getByRole("button", { name: "Next page" }));
    expect(onPage.mock.calls).toEqual([[1], [3]]);
  });
});
