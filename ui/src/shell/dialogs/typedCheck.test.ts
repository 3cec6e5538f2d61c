import { describe, expect, it } from "vitest";
import { typedConfirmationPasses, typedGuardPasses } from "./typedCheck";

describe("typedConfirmationPasses", () => {
  it.each([
    ["nothing asked", "", undefined, true],
    ["the name", "orders", "orders", true],
    ["the name with spaces around it", " orders ", "orders", true],
    ["the name with a tab and a line feed around it", "\torders\n", "orders", true],
    ["another case", "Orders", "orders", false],
    ["a part of the name", "order", "orders", false],
    ["nothing typed", "", "orders", false],
    ["a spaced guard typed exactly", " orders ", " orders ", true],
    ["a spaced guard typed trimmed", "orders", " orders ", false],
    ["a guard ending in a space typed exactly", "orders ", "orders ", true],
    ["a guard ending in a space typed with one more", "orders  ", "orders ", false],
  ])("%s", (_case, value, typed, passes) => {
    expect(typedConfirmationPasses(value, typed)).toBe(passes);
  });
});

describe("typedGuardPasses", () => {
  it.each([
    ["the name", "orders", "orders", true],
    ["the name with spaces around it", " orders ", "orders", false],
    ["another case", "Orders", "orders", false],
    ["a spaced name typed exactly", " orders", " orders", true],
  ])("%s", (_case, value, name, passes) => {
    expect(typedGuardPasses(value, name)).toBe(passes);
  });
});
