import { describe, expect, it } from "vitest";
import { matchSubjects } from "./regexMatching";

describe("matchSubjects", () => {
  it("matches each subject against its pattern, row after row", () => {
    const answer = matchSubjects({
      id: 7,
      patterns: [{ source: "timeout", flags: "i" }, { source: "^eu", flags: "" }],
      subjects: ["TimeOut", "eu.1", "fine", "eu.2", null, "eu"],
    });
    expect(answer.id).toBe(7);
    expect([...answer.verdicts]).toEqual([1, 1, 0, 1, 0, 1]);
  });

  it.each(["g", "y", "gy"])("tests every subject from its start with flag %s", (flags) => {
    const answer = matchSubjects({ id: 1, patterns: [{ source: "a", flags }], subjects: ["a", "a", "a", "a"] });
    expect([...answer.verdicts]).toEqual([1, 1, 1, 1]);
  });

  it("fails the subjects of a pattern that can't be built", () => {
    expect([...matchSubjects({ id: 1, patterns: [{ source: "(", flags: "" }], subjects: ["(", "x"] }).verdicts]).toEqual([0, 0]);
  });
});
