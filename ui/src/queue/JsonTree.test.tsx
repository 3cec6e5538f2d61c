import { render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { JsonTree } from "./JsonTree";

const button = (container: HTMLElement, text: string) =>
  [...container.querySelectorAll("button")].find((element) => element.textContent === text)!;
const lines = (container: HTMLElement) => [...container.querySelectorAll('[data-slot="json-line"]')].map((line) => line.textContent);

describe("JsonTree", () => {
  it.each<[unknown, string]>([
    [null, "null"],
    [true, "true"],
    [-1.5, "-1.5"],
    ["a \"b\"", '"a \\"b\\""'],
    [[], "[]"],
    [{}, "{}"],
  ])("writes %j on one line", (value, text) => {
    const { container } = render(<JsonTree value={value} />);
    expect(lines(container)).toEqual([text]);
  });

  it("opens levels above the default depth and writes the rest closed, with counts", () => {
    const value = { order: { id: 7, items: [1, 2, 3], tags: ["x"], meta: { a: 1 }, none: [] }, "quoted \"key\"": "v" };
    const { container } = render(<JsonTree value={value} />);
    expect(lines(container)).toEqual([
      "{",
      '"order": {',
      '"id": 7,',
      '"items": [3 items],',
      '"tags": [1 item],',
      '"meta": {1 key},',
      '"none": []',
      "},",
      '"quoted \\"key\\"": "v"',
      "}",
    ]);
  });

  it("indents each level by 14 pixels and toggles a level by a click", async () => {
    const { container } = render(<JsonTree value={{ a: { b: { c: 1, d: 2 } } }} defaultDepth={1} />);
    const closed = button(container, '"a": {1 key}');
    expect(closed).toHaveAttribute("aria-expanded", "false");
    expect(closed.parentElement).toHaveStyle({ paddingLeft: "14px" });
    await userEvent.click(closed);
    expect(lines(container)).toEqual(["{", '"a": {', '"b": {2 keys}', "}", "}"]);
    await userEvent.click(button(container, '"a": {'));
    expect(lines(container)).toEqual(["{", '"a": {1 key}', "}"]);
  });

  it("writes array elements without labels", () => {
    const { container } = render(<JsonTree value={[{ a: 1 }, "s"]} defaultDepth={1} />);
    expect(lines(container)).toEqual(["[", "{1 key},", '"s"', "]"]);
  });
});
