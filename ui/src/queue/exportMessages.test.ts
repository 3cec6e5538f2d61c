import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { exportMessages } from "./exportMessages";
import { decodeMessage } from "./messageRow";
import { record } from "./test/records";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

beforeEach(() => vi.clearAllMocks());

/** The bridge: the save dialog answers `path`, the write answers or fails. */
function bridge(path: string | null, write: () => Promise<unknown> = async () => null) {
  const native = fakeNativeBridge();
  native.invoke.mockImplementation(async (command) => {
    if (command === "plugin:dialog|save") return path;
    if (command === "write_text_file") return write();
    throw new Error(`unexpected ${command}`);
  });
  return native;
}

const rows = [record({ payload: '{"n": 1}' }), record({ payload: "x", payload_bytes: 50_000_001 })].map(decodeMessage);

describe("exportMessages", () => {
  it("asks for a JSON file named after the queue and writes the records indented", async () => {
    const native = bridge("/tmp/out.json");
    await exportMessages(rows.slice(0, 1), "orders");
    expect(native.invoke).toHaveBeenCalledWith("plugin:dialog|save", {
      defaultPath: "orders-messages.json",
      filters: [{ name: "JSON", extensions: ["json"] }],
    });
    const [, args] = native.invoke.mock.calls.find(([command]) => command === "write_text_file")!;
    expect(args).toEqual({
      path: "/tmp/out.json",
      contents: JSON.stringify(
        [{ exchange: "", routing_key: "orders", redelivered: false, properties: {}, payload: { n: 1 }, payload_encoding: "json" }],
        null,
        2,
      ),
    });
    expect(toast.success).toHaveBeenCalledWith("Exported 1 message", { description: "/tmp/out.json" });
    expect(toast.warning).not.toHaveBeenCalled();
  });

  it("says how many payloads were cut when they were read", async () => {
    bridge("/tmp/out.json");
    await exportMessages(rows, "orders");
    expect(toast.success).toHaveBeenCalledWith("Exported 2 messages", { description: "/tmp/out.json" });
    expect(toast.warning).toHaveBeenCalledWith("1 messages were truncated to 50,000 bytes in this export");
  });

  it("ends silently when the dialog is cancelled", async () => {
    const native = bridge(null);
    await exportMessages(rows, "orders");
    expect(native.invoke).toHaveBeenCalledTimes(1);
    expect([toast.success, toast.warning, toast.error].every((fn) => vi.mocked(fn).mock.calls.length === 0)).toBe(true);
  });

  it("reports a write that fails", async () => {
    bridge("/nowhere/out.json", () => Promise.reject("IO error: No such file or directory (os error 2)"));
    await exportMessages(rows, "orders");
    expect(toast.error).toHaveBeenCalledWith("Export failed", { description: "IO error: No such file or directory (os error 2)" });
    expect(toast.success).not.toHaveBeenCalled();
    expect(toast.warning).not.toHaveBeenCalled();
  });
});
