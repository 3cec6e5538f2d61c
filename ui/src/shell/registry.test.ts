import { describe, expect, it } from "vitest";
import { createRegistry } from "./registry";

describe("createRegistry", () => {
  it("finds what was registered, in one call or several, and nothing else", () => {
    const registry = createRegistry<"a" | "b" | "c", number>("The thing");
    registry.register({ a: 1 });
    registry.register({ b: 2 });
    expect([registry.lookup("a"), registry.lookup("b"), registry.lookup("c")]).toEqual([1, 2, undefined]);
  });

  it("refuses a kind registered twice, keeping the first entry and adding none of the second call's", () => {
    const registry = createRegistry<"a" | "b", number>("The tab view");
    registry.register({ a: 1 });
    expect(() => registry.register({ b: 2, a: 3 })).toThrow('The tab view "a" is registered twice');
    expect([registry.lookup("a"), registry.lookup("b")]).toEqual([1, undefined]);
  });
});
