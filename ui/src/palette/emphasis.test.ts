import { describe, expect, it } from "vitest";
import { emphasisParts } from "./emphasis";

describe("emphasisParts", () => {
  it.each([
    ["orders.v1", "ORD", { before: "", match: "ord", after: "ers.v1" }],
    ["billing-orders", " orders ", { before: "billing-", match: "orders", after: "" }],
    ["a(b)[c]", "(b)[", { before: "a", match: "(b)[", after: "c]" }],
    ["50% off & more", "% off &", { before: "50", match: "% off &", after: " more" }],
    ["orders orders", "orders", { before: "", match: "orders", after: " orders" }],
    ["orders", "", null],
    ["orders", "x", null],
    ["orders", ".*", null],
  ])("%j with %j", (label, query, expected) => {
    expect(emphasisParts(label, query)).toEqual(expected);
  });
});
