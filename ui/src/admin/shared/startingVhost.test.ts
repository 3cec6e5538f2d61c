import { describe, expect, it } from "vitest";
import { startingVhost } from "./startingVhost";

describe("startingVhost", () => {
  it.each<[string | null | undefined, string[], string]>([
    ["billing", ["/", "billing"], "billing"],
    [undefined, ["a", "/"], "/"],
    [null, ["b", "c"], "b"],
    ["", [], ""],
  ])("%j among %j starts on %j", (chosen, names, vhost) => {
    expect(startingVhost(chosen, names)).toBe(vhost);
  });
});
