// 20,000 queue-like rows, the same on every run, and the columns a queue list shows them with.
import { formatBytes, formatInt, formatRate } from "../../src/kit/format";
import type { Column } from "../../src/kit/table";

export interface BenchRow {
  name: string;
  vhost: string;
  state: string;
  messages: number;
  rate: number;
  bytes: number;
}

export const rowCount = 20_000;

/** A small fixed-seed generator, so every run measures the same rows. */
function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return state / 2 ** 32;
  };
}

export function benchRows(): BenchRow[] {
  const random = generator(20_000);
  const states = ["running", "idle", "flow", "down"];
  return Array.from({ length: rowCount }, (_, index) => ({
    name: `orders.${["eu", "us", "ap"][index % 3]}.worker-${String(index).padStart(5, "0")}`,
    vhost: `tenant-${Math.floor(random() * 40)}`,
    state: states[Math.floor(random() * states.length)],
    messages: Math.floor(random() * 2_000_000),
    rate: random() * 500,
    bytes: Math.floor(random() * 8e9),
  }));
}

export const benchColumns: Column<BenchRow>[] = [
  { id: "name", header: "Name", cell: (row) => row.name, sortValue: (row) => row.name, width: 320 },
  { id: "vhost", header: "Virtual host", cell: (row) => row.vhost, sortValue: (row) => row.vhost, width: 140 },
  { id: "state", header: "State", cell: (row) => row.state, sortValue: (row) => row.state, width: 100, mono: false },
  { id: "messages", header: "Messages", cell: (row) => formatInt(row.messages), sortValue: (row) => row.messages, width: 110, align: "right" },
  { id: "rate", header: "Publish rate", cell: (row) => formatRate(row.rate), sortValue: (row) => row.rate, width: 110, align: "right" },
  { id: "bytes", header: "Size", cell: (row) => formatBytes(row.bytes), sortValue: (row) => row.bytes, align: "right" },
];
