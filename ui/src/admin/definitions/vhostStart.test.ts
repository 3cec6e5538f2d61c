import { describe, expect, it, vi } from "vitest";
import { untilVhostRuns, vhostRunning } from "./vhostStart";

describe("vhostRunning", () => {
  it.each([
    ["running on its only node", { name: "v", cluster_state: { "rabbit@a": "running" } }, true],
    ["running on every node", { cluster_state: { "rabbit@a": "running", "rabbit@b": "running" } }, true],
    ["stopped on one node", { cluster_state: { "rabbit@a": "running", "rabbit@b": "stopped" } }, false],
    ["on a node that is down", { cluster_state: { "rabbit@a": "nodedown" } }, false],
    ["on no node yet", { cluster_state: {} }, false],
    ["from a broker that doesn't report where", { name: "v" }, true],
    ["a state that isn't an object", { cluster_state: "running" }, false],
    ["no answer", null, false],
  ])("%s: %s", (_, info, running) => {
    expect(vhostRunning(info)).toBe(running);
  });
});

describe("untilVhostRuns", () => {
  const wait = (attempts: number) => ({ attempts, pause: vi.fn(async () => {}) });

  it("reads again after each pause until the vhost runs", async () => {
    const read = vi
      .fn()
      .mockResolvedValueOnce({ cluster_state: { "rabbit@a": "stopped" } })
      .mockResolvedValueOnce({ cluster_state: {} })
      .mockResolvedValue({ cluster_state: { "rabbit@a": "running" } });
    const waiting = wait(5);
    await untilVhostRuns("orders", read, waiting);
    expect(read).toHaveBeenCalledTimes(3);
    expect(waiting.pause).toHaveBeenCalledTimes(2);
  });

  it("gives up after its last read, saying nothing was copied", async () => {
    const read = vi.fn().mockResolvedValue({ cluster_state: { "rabbit@a": "stopped" } });
    const waiting = wait(3);
    await expect(untilVhostRuns("orders", read, waiting)).rejects.toThrow(
      "The vhost orders was created but hasn't started on every node, so nothing was copied into it.",
    );
    expect(read).toHaveBeenCalledTimes(3);
    expect(waiting.pause).toHaveBeenCalledTimes(2);
  });

  it("fails with a read that fails", async () => {
    const read = vi.fn().mockRejectedValue(new Error("Not Found"));
    await expect(untilVhostRuns("orders", read, wait(3))).rejects.toThrow("Not Found");
    expect(read).toHaveBeenCalledTimes(1);
  });
});
