import { describe, expect, it } from "vitest";
import { colorOfConnection, connectionColor, initials, neutralColor, swatches } from "./connectionColor";

describe("connectionColor", () => {
  it.each([
    // Hashes as Java's String.hashCode gives them, including one that wraps to the smallest int.
    ["hello", "#C9912C"],
    ["Hello World", "#B4448F"],
    ["polygenelubricants", "#4FA25A"],
    ["", "#4FA25A"],
    ["😀x", "#1E9AA6"],
  ])("picks the swatch of %s by its hash", (id, color) => {
    expect(connectionColor(id)).toBe(color);
  });

  it("gives ids of equal hash the same swatch", () => {
    expect(connectionColor("Aa")).toBe(connectionColor("BB"));
  });

  it.each([null, undefined, ""])("falls back to the swatch when the stored colour is %j", (color) => {
    expect(connectionColor("hello", color)).toBe("#C9912C");
  });

  it("keeps a stored colour as it is", () => {
    expect(connectionColor("hello", "#123abc")).toBe("#123abc");
  });

  it("always draws from the eight swatches", () => {
    const ids = ["a", "b", "prod", "9b2f8a1e-0c4d-4a57-9d8e-2f7d1b3c4a5e", "x".repeat(500)];
    for (const id of ids) expect(swatches).toContain(connectionColor(id));
  });
});

describe("colorOfConnection", () => {
  const profiles = [
    { id: "hello", color: "#111111" },
    { id: "Hello World", color: null },
  ];

  it.each([
    ["no connection", null, neutralColor],
    ["a profile with a colour", "hello", "#111111"],
    ["a profile without one", "Hello World", "#B4448F"],
    ["an id not in the list", "polygenelubricants", "#4FA25A"],
  ])("%s", (_label, id, color) => {
    expect(colorOfConnection(id, profiles)).toBe(color);
  });
});

describe("initials", () => {
  it.each([
    ["prod-eu.west", "PE"],
    ["x", "X"],
    ["   ", "?"],
    ["", "?"],
    ["---", "?"],
    ["staging", "ST"],
    ["  local broker  ", "LB"],
    ["my_cluster__two", "MC"],
    ["a.b.c", "AB"],
    ["tab\tsep", "TS"],
    ["😀 rabbit", "😀R"],
    ["😀😁", "😀😁"],
  ])("%j → %s", (name, text) => {
    expect(initials(name)).toBe(text);
  });
});
