// The DataTable benchmark page: mounts the windowed DataTable, or a reference (a plain table of the
// same 20,000 rows, or an empty scroller as tall), and measures on request of the driver
// (window.__bench__) how long the first render and each scroll step take in this web view.
import { useState, type ReactElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { DataTable } from "../../src/kit/table";
import { benchColumns, benchRows, type BenchRow } from "./benchRows";
import { PlainTable } from "./PlainTable";

type Kind = "windowed" | "plain" | "empty";

const rows = benchRows();
const rowKey = (row: BenchRow) => row.name;
const root = createRoot(document.getElementById("root")!);

function WindowedTable() {
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  return (
    <div style={{ height: "100vh", display: "flex", flexDirection: "column" }}>
      <DataTable
        rows={rows}
        columns={benchColumns}
        rowKey={rowKey}
        selected={selected}
        onSelectionChange={setSelected}
        multi
        className="flex-1"
        aria-label="Queues"
      />
    </div>
  );
}

/** The web view's own cost of scrolling: a scroller as tall as the table, with nothing in it. */
function EmptyScroller() {
  return (
    <div data-bench-scroller="" style={{ height: "100vh", overflow: "auto" }}>
      <div style={{ height: 30 + rows.length * 25 }} />
    </div>
  );
}

const tables: Record<Kind, () => ReactElement> = {
  windowed: () => <WindowedTable />,
  plain: () => <PlainTable rows={rows} />,
  empty: () => <EmptyScroller />,
};

function scroller(): HTMLElement {
  const element = document.querySelector<HTMLElement>('[data-slot="data-table"], [data-bench-scroller]');
  if (!element) throw new Error("no table is mounted");
  return element;
}

const rowsInDocument = () => document.querySelectorAll("tbody tr[data-index]").length;

/** Resolves once the next frame has been rendered: a task queued from its animation frame callback. */
function nextFrame(): Promise<void> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    }),
  );
}

async function settle(): Promise<void> {
  for (let i = 0; i < 3; ++i) await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 100));
}

/**
 * Mounts a table. `renderMs` is React's render and commit, `layoutMs` adds style and layout (forced),
 * `frameMs` lasts until the first frame with the table has been rendered.
 */
async function mount(kind: Kind) {
  flushSync(() => root.render(null));
  await settle();
  const start = performance.now();
  flushSync(() => root.render(tables[kind]()));
  const rendered = performance.now();
  void scroller().scrollHeight;
  const laidOut = performance.now();
  await nextFrame();
  const painted = performance.now();
  return {
    renderMs: rendered - start,
    layoutMs: laidOut - start,
    frameMs: painted - start,
    rowsInDocument: rowsInDocument(),
  };
}

/**
 * Scroll steps of `offsets`, each run to its end at once: the scroll position, the scroll event (its
 * React update flushed), then style and layout. Answers each step's time, the part of it until the
 * React update was committed, and the most rows seen.
 * Stops early after `budgetMs`, so a slow table still answers the driver in time.
 */
async function stepScroll(offsets: number[], budgetMs: number) {
  const element = scroller();
  element.scrollTop = 0;
  await settle();
  const times: number[] = [];
  const commits: number[] = [];
  let mostRows = 0;
  const end = performance.now() + budgetMs;
  for (const offset of offsets) {
    if (performance.now() > end) break;
    const start = performance.now();
    element.scrollTop = offset;
    flushSync(() => element.dispatchEvent(new Event("scroll")));
    const committed = performance.now();
    void element.scrollHeight;
    times.push(performance.now() - start);
    commits.push(committed - start);
    mostRows = Math.max(mostRows, rowsInDocument());
  }
  return { times, commits, mostRows, scrollHeight: element.scrollHeight };
}

/**
 * Scrolls by `step` px on every frame, as a held-down scroll does, for `frames` frames or `budgetMs`;
 * answers the intervals between frames and the most rows seen. The engine and React do their work in
 * between.
 */
async function frameScroll(step: number, frames: number, budgetMs: number) {
  const element = scroller();
  element.scrollTop = 0;
  await settle();
  return new Promise<{ intervals: number[]; mostRows: number }>((resolve) => {
    const intervals: number[] = [];
    let mostRows = 0;
    let last: number | null = null;
    const end = performance.now() + budgetMs;
    const tick = (time: number) => {
      if (last !== null) intervals.push(time - last);
      last = time;
      mostRows = Math.max(mostRows, rowsInDocument());
      if (intervals.length >= frames || time > end) {
        resolve({ intervals, mostRows });
        return;
      }
      element.scrollTop += step;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

declare global {
  interface Window {
    __bench__?: {
      rowCount: number;
      userAgent: string;
      mount: typeof mount;
      stepScroll: typeof stepScroll;
      frameScroll: typeof frameScroll;
    };
  }
}

window.__bench__ = { rowCount: rows.length, userAgent: navigator.userAgent, mount, stepScroll, frameScroll };
