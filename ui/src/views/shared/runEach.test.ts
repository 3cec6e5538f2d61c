import { describe, expect, it } from "vitest";
import { runEach } from "./runEach";

describe("runEach", () => {
  it("acts on one item at a time, reports each failure and counts the rest", async () => {
    const order: string[] = [];
    let running = 0;
    const failures: [string, string][] = [];
    const succeeded = await runEach(
      ["a", "b", "c", "d"],
      async (item) => {
        running += 1;
        expect(running).toBe(1);
        order.push(item);
        await Promise.resolve();
        running -= 1;
        if (item === "b") throw new Error("404 Not Found");
        if (item === "d") throw "Not allowed";
      },
      (item, error) => failures.push([item, error]),
    );
    expect(order).toEqual(["a", "b", "c", "d"]);
    expect(failures).toEqual([
      ["b", "404 Not Found"],
      ["d", "Not allowed"],
    ]);
    expect(succeeded).toBe(2);
  });

  it("counts nothing for nothing", async () => {
    expect(await runEach([], async () => {}, () => {})).toBe(0);
  });
});
