import { renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { dropLive, useLive } from "../../data/liveCache";
import { routedBroker } from "../../test/routedBroker";
import { runAdminChange } from "./runAdminChange";
import { readOnlyProps } from "./readOnlyProps";
import { useVhostNames } from "./useVhostNames";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

afterEach(() => dropLive(""));

describe("runAdminChange", () => {
  it("reports success with its title and refreshes every entry of the connection", async () => {
    routedBroker();
    const fetcher = vi.fn().mockResolvedValue(1);
    renderHook(() => useLive("c1:admin:users", fetcher, { interval: 0 }));
    await waitFor(() => expect(fetcher).toHaveBeenCalledTimes(1));
    expect(await runAdminChange("c1", async () => null, "Limit set", "a b = 1")).toBe(true);
    expect(toast.success).toHaveBeenCalledWith("Limit set", { description: "a b = 1" });
    await waitFor(() => expect(fetcher).toHaveBeenCalledTimes(2));
  });

  it.each<[string, unknown, string]>([
    ["a refusal with escaped text", "queue &#39;q&#39; &lt;x&gt;", "queue 'q' <x>"],
    ["an error", new Error("boom"), "boom"],
    ["a refused URI, quoted password and all", '&quot;amqp://bob:s3cret@h:x&quot; not a valid URI', '"amqp://bob:***@h:x" not a valid URI'],
  ])("reports %s as the failure it is, and refreshes nothing", async (_case, error, text) => {
    routedBroker();
    const fetcher = vi.fn().mockResolvedValue(1);
    renderHook(() => useLive("c1:admin:users", fetcher, { interval: 0 }));
    await waitFor(() => expect(fetcher).toHaveBeenCalledTimes(1));
    expect(await runAdminChange("c1", () => Promise.reject(error), "Limit set")).toBe(false);
    expect(toast.error).toHaveBeenCalledWith("The change failed", { description: text });
    expect(toast.success).not.toHaveBeenCalled();
    expect(fetcher).toHaveBeenCalledTimes(1);
  });

  it("catches an action that throws before it returns a promise", async () => {
    expect(await runAdminChange("gone", () => {
      throw new Error("Not connected");
    }, "x")).toBe(false);
    expect(toast.error).toHaveBeenCalledWith("The change failed", { description: "Not connected" });
  });
});

describe("readOnlyProps", () => {
  it.each<[boolean, object]>([
    [true, { disabled: true, title: "This connection is read-only" }],
    [false, {}],
  ])("on a read-only connection %s", (readOnly, props) => {
    routedBroker({}, { readOnly });
    expect(readOnlyProps("c1")).toEqual(props);
  });
});

describe("useVhostNames", () => {
  it("answers the vhost names sorted, fetched once with only their names", async () => {
    const fake = routedBroker({ "GET vhosts?columns=name": [{ name: "billing" }, { name: "/" }, { name: "Audit" }] });
    const { result } = renderHook(() => useVhostNames("c1"));
    expect(result.current).toEqual([]);
    await waitFor(() => expect(result.current).toEqual(["/", "Audit", "billing"]));
    expect(fake.calls).toHaveLength(1);
  });
});
