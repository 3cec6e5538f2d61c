/** Bytes as a hex dump: 16 a row, offset, hex and printable characters; past `limit` one line says how many more. */
export function hexDump(bytes: Uint8Array, limit = 4096): string {
  const shown = Math.min(bytes.length, limit);
  const lines: string[] = [];
  for (let start = 0; start < shown; start += 16) {
    const end = Math.min(start + 16, shown);
    const hex: string[] = [];
    let characters = "";
    for (let i = start; i < end; i += 1) {
      const byte = bytes[i];
      hex.push(byte.toString(16).padStart(2, "0"));
      characters += byte >= 32 && byte <= 126 ? String.fromCharCode(byte) : ".";
    }
    lines.push(`${start.toString(16).padStart(6, "0")}  ${hex.join(" ").padEnd(47, " ")}  ${characters}`);
  }
  if (bytes.length > limit) lines.push(`… ${bytes.length - limit} more bytes`);
  return lines.join("\n");
}
