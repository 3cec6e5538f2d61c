import { act, fireEvent, render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Column } from "./columns";
import { DataTable } from "./DataTable";

interface Item {
  id: string;
}

const columns: Column<Item>[] = [{ id: "id", header: "Id", cell: (row) => row.id }];
const rowKey = (row: Item) => row.id;
const items = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `r${index}` }));

// A ResizeObserver the test fires by hand, as the engine does when the container's size changes.
let resize: () => void = () => {};
beforeEach(() => {
  resize = () => {};
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private callback: () => void) {}
      observe() {
        resize = () => act(() => this.callback());
      }
      unobserve() {}
      disconnect() {}
    },
  );
});

const scroller = () => document.querySelector<HTMLElement>('[data-slot="data-table"]')!;
const renderedIndexes = () =>
  [...document.querySelectorAll<HTMLElement>("tbody tr[data-index]")].map((row) => Number(row.dataset.index));

/** Gives the scroll container a height, as layout would; jsdom lays nothing out. */
function containerHeight(height: number) {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.slot === "data-table" ? height : 0;
  });
}

function scrollTo(top: number) {
  act(() => {
    scroller().scrollTop = top;
    fireEvent.scroll(scroller());
  });
}

function renderTable(count: number, props: Partial<Parameters<typeof DataTable<Item>>[0]> = {}) {
  const rows = items(count);
  return render(<DataTable rows={rows} columns={columns} rowKey={rowKey} {...props} />);
}

describe("useVirtualRows", () => {
  it.each([
    [100, 100],
    [101, 44],
  ])("with %i rows renders %i of them", (count, rendered) => {
    renderTable(count);
    expect(renderedIndexes()).toHaveLength(rendered);
  });

  it("keeps fewer than 100 rows of 20,000 in the page while scrolling, always those in view", () => {
    containerHeight(900);
    renderTable(20_000);
    resize();
    const rowHeight = 25;
    for (const top of [0, 40, 1_000, 12_345, 250_000, 499_100, 180_000, 0]) {
      scrollTo(top);
      const shown = renderedIndexes();
      expect(shown.length).toBeLessThan(100);
      const firstInView = Math.floor(top / rowHeight);
      const lastInView = Math.min(19_999, Math.floor((top + 900) / rowHeight));
      expect(shown[0]).toBeLessThanOrEqual(firstInView);
      expect(shown.at(-1)).toBeGreaterThanOrEqual(lastInView);
    }
  });

  it("keeps the scroll height of every row with padding", () => {
    containerHeight(600);
    renderTable(20_000);
    resize();
    scrollTo(100_000);
    const padding = [...document.querySelectorAll<HTMLElement>('tbody tr[aria-hidden="true"] td')];
    const padded = padding.reduce((sum, cell) => sum + parseFloat(cell.style.height), 0);
    expect(padded + renderedIndexes().length * 25).toBe(20_000 * 25);
  });

  it("measures the row height from the first rendered row that has one, when the container resizes", () => {
    containerHeight(600);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const index = this.dataset.index;
      // The first row isn't laid out yet; the others are 30 px high.
      const height = index === undefined || index === "0" ? 0 : 30;
      return { top: 0, bottom: height, height, left: 0, right: 0, width: 0, x: 0, y: 0, toJSON() {} };
    });
    renderTable(1_000);
    resize();
    scrollTo(3_000);
    // The first visible row is 3000 / 30 = 100, with 12 rows above it.
    expect(renderedIndexes()[0]).toBe(88);
    expect(renderedIndexes().at(-1)).toBe(100 + 20 + 12 - 1);
  });

  it("shows rows, not empty padding, when the rows shrink while scrolled far down", () => {
    containerHeight(600);
    const { rerender } = renderTable(20_000);
    resize();
    scrollTo(480_000);
    rerender(<DataTable rows={items(150)} columns={columns} rowKey={rowKey} />);
    expect(renderedIndexes()).toContain(149);
  });

  it("reveals a row outside the window by arithmetic: the least scroll that shows it below the header", async () => {
    containerHeight(600);
    const user = userEvent.setup();
    renderTable(20_000, { selected: new Set(["r10"]), onSelectionChange: () => {} });
    resize();
    act(() => scroller().focus());
    await user.keyboard("{End}");
    // The last row's bottom at the container's bottom: 20,000 × 25 less the 570 px below the header.
    expect(scroller().scrollTop).toBe(20_000 * 25 - 570);
    await user.keyboard("{Home}");
    expect(scroller().scrollTop).toBe(0);
  });

  it("reveals a rendered row of a short table by measuring it", () => {
    containerHeight(200);
    // Laid out as the browser would: the header's 30 px, then 25 px rows, moved up by the scroll.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const index = this.dataset.index;
      const top = index === undefined ? 0 : 30 + Number(index) * 25 - scroller().scrollTop;
      const height = index === undefined ? 200 : 25;
      return { top, bottom: top + height, height, left: 0, right: 0, width: 0, x: 0, y: 0, toJSON() {} };
    });
    const { rerender } = renderTable(50, { reveal: "r40", onSelectionChange: () => {} });
    // Row 40 ends 1025 px into the rows; 170 px show below the header.
    expect(scroller().scrollTop).toBe(1025 - 170);
    rerender(<DataTable rows={items(50)} columns={columns} rowKey={rowKey} reveal="r5" onSelectionChange={() => {}} />);
    expect(scroller().scrollTop).toBe(5 * 25);
    rerender(<DataTable rows={items(50)} columns={columns} rowKey={rowKey} reveal="r6" onSelectionChange={() => {}} />);
    expect(scroller().scrollTop).toBe(5 * 25);
  });
});

describe("windowed row elements", () => {
  const rowElements = () => new Map([...document.querySelectorAll<HTMLElement>("tbody tr[data-index]")].map((row) => [row.dataset.key, row]));
  const shownText = () => [...document.querySelectorAll<HTMLElement>("tbody tr[data-index]")].map((row) => row.textContent);

  it("hands the elements over in order on a jump, and keeps a staying row's element on a small scroll", () => {
    containerHeight(600);
    renderTable(20_000);
    resize();
    scrollTo(100_000);
    const before = [...rowElements().values()];
    scrollTo(300_000);
    const jumped = [...rowElements().values()];
    expect(jumped).toHaveLength(before.length);
    jumped.forEach((row, position) => expect(row).toBe(before[position]));
    // Each element shows its new row: the number, the cell and the keys say the same.
    const first = 300_000 / 25 - 12;
    expect(renderedIndexes()).toEqual(Array.from({ length: jumped.length }, (_, i) => first + i));
    expect(shownText()[0]).toBe(`${first + 1}r${first}`);
    expect(jumped[0].dataset.key).toBe(`r${first}`);
    expect(jumped[0].getAttribute("aria-rowindex")).toBe(String(first + 2));

    const staying = rowElements().get("r12000");
    scrollTo(300_000 + 5 * 25);
    expect(rowElements().get("r12000")).toBe(staying);
    expect(renderedIndexes()[0]).toBe(first + 5);
  });

  it("keeps a cell component's state with its row, not with the element that showed it", () => {
    // Remembers the row it was first rendered for, as a cell with state of its own would.
    function FirstSeen({ id }: { id: string }) {
      const [first] = useState(id);
      return <span data-testid="first-seen">{first}</span>;
    }
    containerHeight(600);
    render(<DataTable rows={items(20_000)} columns={[{ id: "seen", header: "Seen", cell: (row) => <FirstSeen id={row.id} /> }]} rowKey={rowKey} />);
    resize();
    scrollTo(300_000);
    const shown = [...document.querySelectorAll<HTMLElement>("tbody tr[data-index]")];
    for (const row of shown) expect(row.querySelector('[data-testid="first-seen"]')!.textContent).toBe(row.dataset.key);
  });
});
