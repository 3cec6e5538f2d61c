import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { TypedTree } from "./TypedTree";
import { treeEntries, typeTag } from "./typedTree";

describe("typeTag", () => {
  it.each([
    [null, "null"],
    [undefined, "null"],
    [[], "arr · 0"],
    [[1, 2, 3], "arr · 3"],
    [{}, "obj · 0"],
    [{ a: 1, b: 2 }, "obj · 2"],
    [5, "int"],
    [-0, "int"],
    [2.5, "num"],
    [true, "bool"],
    ["5", "str"],
  ])("of %j is %s", (value, tag) => {
    expect(typeTag(value)).toBe(tag);
  });
});

describe("treeEntries", () => {
  it.each([
    ["a list: items named by index", ["a", "b"], [{ name: "0", value: "a", isIndex: true }, { name: "1", value: "b", isIndex: true }]],
    ["an object: keys in its order", { z: 1, a: 2 }, [{ name: "z", value: 1, isIndex: false }, { name: "a", value: 2, isIndex: false }]],
    ["a string", "text", []],
    ["null", null, []],
  ])("of %s", (_, value, entries) => {
    expect(treeEntries(value)).toEqual(entries);
  });
});

/** The rows as their visible text, one string each. */
const rows = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>("[data-slot=tree-row]")].map((row) => row.textContent);

const row = (container: HTMLElement, name: string) =>
  [...container.querySelectorAll<HTMLElement>("[data-slot=tree-row]")].find((element) =>
    element.textContent!.startsWith(`${name}:`),
  )!;

describe("TypedTree", () => {
  it.each([["an empty list", []], ["an empty object", {}], ["a number", 42], ["a string", "text"], ["null", null]])(
    "shows None for %s",
    (_, value) => {
      render(<TypedTree value={value} />);
      expect(screen.getByText("None")).toHaveClass("text-fg-3");
    },
  );

  it.each([
    ["string", "amq.direct", "text-json-string", "amq.direct", "str"],
    ["integer", 42, "text-json-number", "42", "int"],
    ["fraction", 0.25, "text-json-number", "0.25", "num"],
    ["boolean", false, "text-json-keyword", "false", "bool"],
    ["null", null, "text-fg-3 italic", "null", "null"],
  ])("shows a %s value in its colour, without quotes, and tags it", (_, value, colour, text, tag) => {
    const { container } = render(<TypedTree value={{ key: value }} />);
    expect(rows(container)).toEqual([`key:${text}${tag}`]);
    // The value comes before the tag, which reads the same for null.
    expect(screen.getAllByText(text)[0]).toHaveClass(colour);
    expect(screen.getByText("key")).toHaveClass("text-json-key");
    expect(screen.getByText(":")).toHaveClass("text-json-punct");
  });

  it("names list items by their index in brackets, dim", () => {
    const { container } = render(<TypedTree value={["first", "second"]} />);
    expect(rows(container)).toEqual(["[0]:firststr", "[1]:secondstr"]);
    expect(screen.getByText("[0]")).toHaveClass("text-fg-3");
  });

  it("shows only the top level by default, with containers collapsed", () => {
    const { container } = render(<TypedTree value={{ args: { "x-max-length": 10 }, list: [1] }} />);
    expect(rows(container)).toEqual(["args:{…}obj · 1", "list:[…]arr · 1"]);
    expect(screen.getByRole("button", { name: /args/ })).toHaveAttribute("aria-expanded", "false");
  });

  it("with open 2 expands the first level's objects and leaves their children collapsed", () => {
    const value = { node: { name: "rabbit@a", os: { pid: 1 } }, tags: ["x"] };
    const { container } = render(<TypedTree value={value} open={2} />);
    expect(rows(container)).toEqual([
      "node:{…}obj · 2",
      "name:rabbit@astr",
      "os:{…}obj · 1",
      "tags:[…]arr · 1",
      "[0]:xstr",
    ]);
    expect(row(container, "os")).toHaveAttribute("aria-expanded", "false");
  });

  it("shows empty containers inside the tree without a chevron", () => {
    const { container } = render(<TypedTree value={{ args: {}, items: [] }} />);
    expect(rows(container)).toEqual(["args:{…}obj · 0", "items:[…]arr · 0"]);
    expect(screen.queryAllByRole("button")).toHaveLength(0);
    expect(container.querySelector("svg")).toBeNull();
  });

  it("indents 10 px and 14 px per level", () => {
    const { container } = render(<TypedTree value={{ a: { b: { c: 1 } } }} open={3} />);
    expect([..."abc"].map((name) => row(container, name).style.paddingLeft)).toEqual(["10px", "24px", "38px"]);
  });

  it("toggles a row by click and by keyboard, rendering its children only while expanded", async () => {
    const user = userEvent.setup();
    const { container } = render(<TypedTree value={{ policy: { "ha-mode": "all" } }} />);
    const policy = screen.getByRole("button", { name: /policy/ });
    expect(screen.queryByText("ha-mode")).toBeNull();

    await user.click(policy);
    expect(policy).toHaveAttribute("aria-expanded", "true");
    expect(rows(container)).toEqual(["policy:{…}obj · 1", "ha-mode:allstr"]);

    policy.focus();
    await user.keyboard("{Enter}");
    expect(policy).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByText("ha-mode")).toBeNull();
    await user.keyboard(" ");
    expect(policy).toHaveAttribute("aria-expanded", "true");
  });

  it("gives a string longer than 40 characters its whole text as tooltip", () => {
    const long = "x".repeat(41);
    const { container } = render(<TypedTree value={{ short: "x".repeat(40), long }} />);
    expect(row(container, "short")).not.toHaveAttribute("title");
    expect(row(container, "long")).toHaveAttribute("title", long);
  });
});
