import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Input, Textarea } from "./Input";

describe("Input", () => {
  it("passes its attributes on and marks itself", async () => {
    const onChange = vi.fn();
    render(<Input aria-label="Name" placeholder="orders" aria-invalid onChange={onChange} />);
    const field = screen.getByRole("textbox", { name: "Name" });
    expect(field).toHaveAttribute("data-slot", "input");
    expect(field).toHaveAttribute("aria-invalid", "true");
    // The danger border is keyed to the attribute, not to focus.
    expect(field).toHaveClass("aria-invalid:border-danger");
    expect(field).not.toHaveFocus();
    await userEvent.type(field, "q");
    expect(onChange).toHaveBeenCalledOnce();
  });

  it("takes no input while disabled", async () => {
    render(<Input aria-label="Name" disabled defaultValue="" />);
    const field = screen.getByRole("textbox", { name: "Name" });
    await userEvent.type(field, "abc");
    expect(field).toHaveValue("");
  });
});

describe("Textarea", () => {
  // jsdom lays nothing out: give the box a fixed border and a content height that follows the text.
  function fakeLayout() {
    vi.spyOn(HTMLTextAreaElement.prototype, "getClientRects").mockReturnValue([{}] as unknown as DOMRectList);
    vi.spyOn(HTMLTextAreaElement.prototype, "offsetHeight", "get").mockReturnValue(66);
    vi.spyOn(HTMLTextAreaElement.prototype, "clientHeight", "get").mockReturnValue(64);
    vi.spyOn(HTMLTextAreaElement.prototype, "scrollHeight", "get").mockImplementation(function (this: HTMLTextAreaElement) {
      return 16 + 20 * this.value.split("\n").length;
    });
  }

  afterEach(() => vi.restoreAllMocks());

  it("grows with what is typed", async () => {
    fakeLayout();
    render(<Textarea aria-label="Payload" />);
    const box = screen.getByRole("textbox", { name: "Payload" });
    await userEvent.type(box, "a{Enter}b{Enter}c");
    expect(box.style.height).toBe(`${16 + 20 * 3 + 2}px`);
  });

  it("fits a value set from outside", async () => {
    fakeLayout();
    function Loaded() {
      const [value, setValue] = useState("");
      return (
        <>
          <Textarea aria-label="Payload" value={value} onChange={(event) => setValue(event.target.value)} />
          <button type="button" onClick={() => setValue("1\n2\n3\n4\n5")}>
            Load
          </button>
        </>
      );
    }
    render(<Loaded />);
    await userEvent.click(screen.getByRole("button", { name: "Load" }));
    expect(screen.getByRole("textbox", { name: "Payload" }).style.height).toBe(`${16 + 20 * 5 + 2}px`);
  });

  it("passes a ref on to the element", () => {
    let node: HTMLTextAreaElement | null = null;
    render(<Textarea aria-label="Notes" ref={(element) => { node = element; }} />);
    expect(node).toBe(screen.getByRole("textbox", { name: "Notes" }));
  });
});
