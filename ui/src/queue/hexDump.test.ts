import { describe, expect, it } from "vitest";
import { hexDump } from "./hexDump";

describe("hexDump", () => {
  it("writes a short row with its offset, padded hex and printable characters", () => {
    expect(hexDump(new Uint8Array([0x41, 0x00, 0x7f]))).toBe(`000000  ${"41 00 7f".padEnd(47)}  A..`);
  });

  it("breaks rows at 16 bytes", () => {
    const bytes = Uint8Array.from({ length: 17 }, (_, i) => 0x61 + i);
    expect(hexDump(bytes).split("\n")).toEqual([
      "000000  61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70  abcdefghijklmnop",
      `000010  ${"71".padEnd(47)}  q`,
    ]);
  });

  it("stops at the limit and says how many bytes it left out", () => {
    const lines = hexDump(new Uint8Array(5000)).split("\n");
    expect(lines).toHaveLength(257);
    expect(lines[255].slice(0, 6)).toBe("000ff0");
    expect(lines[256]).toBe("… 904 more bytes");
    expect(hexDump(new Uint8Array(40), 16).split("\n")).toHaveLength(2);
  });

  it("writes nothing for no bytes", () => {
    expect(hexDump(new Uint8Array(0))).toBe("");
  });
});
