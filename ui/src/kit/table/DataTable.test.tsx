import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { stubResizeObserver } from "../../test/resizeObserver";
import type { MenuEntry } from "../menus";
import type { Column, SortState } from "./columns";
import { DataTable, type DataTableProps } from "./DataTable";

interface Queue {
  name: string;
  messages?: number;
}

const columns: Column<Queue>[] = [
  { id: "name", header: "Name", cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "messages", header: "Messages", cell: (row) => row.messages ?? "–", sortValue: (row) => row.messages, align: "right" },
  { id: "note", header: "Note", cell: () => "", title: "A free note" },
];

const rowKey = (row: Queue) => row.name;

function queues(count: number): Queue[] {
  return Array.from({ length: count }, (_, index) => ({ name: `q${index}`, messages: index }));
}

const fiveQueues = queues(5);

type Props = Partial<DataTableProps<Queue>> & { initialSelection?: string[] };

/** A table whose caller keeps the selection, as views do; `onSelectionChange` sees every change too. */
function Harness({ initialSelection = [], onSelectionChange, ...props }: Props) {
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set(initialSelection));
  return (
    <DataTable<Queue>
      rows={fiveQueues}
      columns={columns}
      rowKey={rowKey}
      aria-label="Queues"
      selected={selected}
      onSelectionChange={(keys, key) => {
        setSelected(keys);
        onSelectionChange?.(keys, key);
      }}
      {...props}
    />
  );
}

function setUp(props: Props = {}) {
  const user = userEvent.setup();
  const onSelectionChange = vi.fn<NonNullable<DataTableProps<Queue>["onSelectionChange"]>>();
  const view = render(<Harness onSelectionChange={onSelectionChange} {...props} />);
  return { user, onSelectionChange, ...view };
}

const scroller = () => document.querySelector<HTMLElement>('[data-slot="data-table"]')!;
const bodyRows = () => [...document.querySelectorAll<HTMLElement>("tbody tr[data-index]")];
const shownNames = () => bodyRows().map((row) => row.querySelectorAll("td")[1].textContent);
const selectedNames = () =>
  bodyRows()
    .filter((row) => row.getAttribute("aria-selected") === "true")
    .map((row) => row.querySelectorAll("td")[1].textContent);
const rowOf = (name: string) => screen.getByText(name, { selector: "td" }).closest("tr")!;
const header = (name: string) => screen.getByRole("columnheader", { name });

beforeEach(() => {
  stubResizeObserver();
});

describe("DataTable sorting", () => {
  const rows: Queue[] = [{ name: "b", messages: 5 }, { name: "a" }, { name: "c", messages: 1 }];

  it("cycles a header through ascending, descending and the caller's order, telling each sort", async () => {
    const onSortChange = vi.fn();
    const { user } = setUp({ rows, onSortChange });
    expect(shownNames()).toEqual(["b", "a", "c"]);

    await user.click(header("Messages"));
    expect(shownNames()).toEqual(["c", "b", "a"]);
    expect(header("Messages")).toHaveAttribute("aria-sort", "ascending");
    expect(onSortChange).toHaveBeenLastCalledWith({ column: "messages", desc: false });

    await user.click(header("Messages"));
    expect(shownNames()).toEqual(["a", "b", "c"]);
    expect(header("Messages")).toHaveAttribute("aria-sort", "descending");

    await user.click(header("Messages"));
    expect(shownNames()).toEqual(["b", "a", "c"]);
    expect(header("Messages")).not.toHaveAttribute("aria-sort");
    expect(onSortChange).toHaveBeenLastCalledWith(null);
  });

  it("sorts by another column ascending on its first click", async () => {
    const { user } = setUp({ rows, defaultSort: { column: "messages", desc: true } });
    expect(shownNames()).toEqual(["a", "b", "c"]);
    await user.click(header("Name"));
    expect(shownNames()).toEqual(["a", "b", "c"]);
    expect(header("Name")).toHaveAttribute("aria-sort", "ascending");
    expect(header("Messages")).not.toHaveAttribute("aria-sort");
  });

  it("numbers the rows by their shown position", async () => {
    const { user } = setUp({ rows });
    await user.click(header("Messages"));
    expect(bodyRows().map((row) => row.querySelector("td")!.textContent)).toEqual(["1", "2", "3"]);
  });

  it("leaves a column without a sort value unsortable", async () => {
    const onSortChange = vi.fn();
    const { user } = setUp({ rows, onSortChange });
    await user.click(header("Note"));
    expect(onSortChange).not.toHaveBeenCalled();
    expect(shownNames()).toEqual(["b", "a", "c"]);
  });

  it("under a controlled sort shows the caller's sort and only tells the click", async () => {
    const onSortChange = vi.fn();
    const sort: SortState = { column: "name", desc: true };
    const { user } = setUp({ rows, sort, onSortChange });
    expect(shownNames()).toEqual(["c", "b", "a"]);
    await user.click(header("Name"));
    expect(onSortChange).toHaveBeenCalledWith(null);
    expect(shownNames()).toEqual(["c", "b", "a"]);
  });

  it("under manualSort keeps the caller's order while every header stays clickable", async () => {
    const onSortChange = vi.fn();
    const { user } = setUp({ rows, manualSort: true, onSortChange });
    await user.click(header("Note"));
    expect(onSortChange).toHaveBeenLastCalledWith({ column: "note", desc: false });
    expect(header("Note")).toHaveAttribute("aria-sort", "ascending");
    expect(shownNames()).toEqual(["b", "a", "c"]);
  });
});

describe("DataTable selection by mouse", () => {
  it("chooses a row on the press of the primary button, not on release", () => {
    const { onSelectionChange } = setUp();
    fireEvent.mouseDown(rowOf("q2"), { button: 0 });
    expect(onSelectionChange).toHaveBeenCalledWith(new Set(["q2"]), "q2");
    expect(selectedNames()).toEqual(["q2"]);
    fireEvent.mouseDown(rowOf("q3"), { button: 1 });
    expect(selectedNames()).toEqual(["q2"]);
  });

  it("adds and removes rows with Ctrl and selects ranges from the anchor with Shift", async () => {
    const { user } = setUp({ multi: true });
    await user.click(rowOf("q1"));
    await user.keyboard("{Control>}");
    await user.click(rowOf("q3"));
    expect(selectedNames()).toEqual(["q1", "q3"]);
    await user.click(rowOf("q1"));
    expect(selectedNames()).toEqual(["q3"]);
    // The row just toggled off is the anchor now.
    await user.keyboard("{/Control}{Shift>}");
    await user.click(rowOf("q4"));
    expect(selectedNames()).toEqual(["q1", "q2", "q3", "q4"]);
    await user.click(rowOf("q0"));
    expect(selectedNames()).toEqual(["q0", "q1"]);
    await user.keyboard("{/Shift}");
  });

  it.each<[string, string[], string, string, string[]]>([
    ["Ctrl on the only selected row leaves nothing selected", ["q2"], "{Control>}", "q2", []],
    ["Shift without an earlier click selects only the clicked row", [], "{Shift>}", "q3", ["q3"]],
  ])("%s", async (_, initialSelection, hold, clicked, expected) => {
    const { user } = setUp({ multi: true, initialSelection });
    await user.keyboard(hold);
    await user.click(rowOf(clicked));
    expect(selectedNames()).toEqual(expected);
  });

  it("selects one row at a time without multi, whatever the modifiers", async () => {
    const { user } = setUp();
    await user.click(rowOf("q1"));
    await user.keyboard("{Control>}");
    await user.click(rowOf("q3"));
    expect(selectedNames()).toEqual(["q3"]);
    await user.keyboard("{/Control}");
  });

  it("opens a row on double-click", async () => {
    const onOpen = vi.fn();
    const { user } = setUp({ onOpen });
    await user.dblClick(rowOf("q4"));
    expect(onOpen).toHaveBeenCalledWith({ name: "q4", messages: 4 });
  });

  it("can't select anything without onSelectionChange", async () => {
    const user = userEvent.setup();
    render(<DataTable rows={queues(3)} columns={columns} rowKey={rowKey} multi />);
    await user.click(rowOf("q1"));
    expect(selectedNames()).toEqual([]);
  });

  it("tells assistive technology the grid's rows and selection", async () => {
    const { user } = setUp({ multi: true });
    const grid = screen.getByRole("grid", { name: "Queues" });
    expect(grid).toHaveAttribute("aria-rowcount", "6");
    expect(grid).toHaveAttribute("aria-multiselectable", "true");
    await user.click(rowOf("q1"));
    expect(rowOf("q1")).toHaveAttribute("aria-selected", "true");
    expect(rowOf("q0")).toHaveAttribute("aria-selected", "false");
  });
});

describe("DataTable keyboard", () => {
  async function focused(props: Props = {}) {
    const context = setUp(props);
    act(() => scroller().focus());
    return context;
  }

  it.each<[string, string[], string, string[]]>([
    ["Arrow Down without a current row goes to the first", [], "{ArrowDown}", ["q0"]],
    ["Arrow Up without a current row goes to the first", [], "{ArrowUp}", ["q0"]],
    ["Arrow Down goes to the next row", ["q1"], "{ArrowDown}", ["q2"]],
    ["Arrow Up goes to the previous row", ["q1"], "{ArrowUp}", ["q0"]],
    ["Arrow Up stays on the first", ["q0"], "{ArrowUp}", ["q0"]],
    ["End goes to the last", ["q1"], "{End}", ["q4"]],
    ["Home goes to the first", ["q3"], "{Home}", ["q0"]],
    ["Page Down on the last row keeps it", ["q4"], "{PageDown}", ["q4"]],
    ["Page Down stops at the last row", ["q0"], "{PageDown}", ["q4"]],
    ["Page Up stops at the first row", ["q4"], "{PageUp}", ["q0"]],
  ])("%s", async (_, initialSelection, keys, expected) => {
    const { user } = await focused({ initialSelection });
    await user.keyboard(keys);
    expect(selectedNames()).toEqual(expected);
  });

  it("moves 20 rows with the page keys", async () => {
    const { user } = await focused({ rows: queues(60), initialSelection: ["q5"] });
    await user.keyboard("{PageDown}");
    expect(selectedNames()).toEqual(["q25"]);
    await user.keyboard("{PageUp}{PageUp}");
    expect(selectedNames()).toEqual(["q0"]);
  });

  it("prevents the default of the keys it moves with, and only those", () => {
    setUp({ initialSelection: ["q1"] });
    const press = (key: string) => fireEvent.keyDown(scroller(), { key });
    expect(press("ArrowDown")).toBe(false);
    expect(press("x")).toBe(true);
  });

  it("extends from the anchor with Shift, and a plain move starts again from the target", async () => {
    const { user } = await focused({ multi: true });
    await user.click(rowOf("q1"));
    await user.keyboard("{Shift>}{ArrowDown}");
    expect(selectedNames()).toEqual(["q1", "q2"]);
    await user.keyboard("{End}");
    expect(selectedNames()).toEqual(["q1", "q2", "q3", "q4"]);
    await user.keyboard("{/Shift}{ArrowUp}");
    expect(selectedNames()).toEqual(["q0"]);
  });

  it("opens the current row with Enter", async () => {
    const onOpen = vi.fn();
    const { user } = await focused({ onOpen, initialSelection: ["q3"] });
    await user.keyboard("{Enter}");
    expect(onOpen).toHaveBeenCalledWith({ name: "q3", messages: 3 });
  });

  it("does nothing on Enter without a current row", async () => {
    const onOpen = vi.fn();
    const { user } = await focused({ onOpen });
    await user.keyboard("{Enter}");
    expect(onOpen).not.toHaveBeenCalled();
  });

  it("selects every shown row with Ctrl A in a multi-select table, keeping the anchor", async () => {
    const { user, onSelectionChange } = await focused({ multi: true });
    await user.click(rowOf("q2"));
    await user.keyboard("{Control>}a{/Control}");
    expect(selectedNames()).toEqual(["q0", "q1", "q2", "q3", "q4"]);
    expect(onSelectionChange).toHaveBeenLastCalledWith(new Set(["q0", "q1", "q2", "q3", "q4"]), null);
    await user.keyboard("{Shift>}{ArrowDown}{/Shift}");
    expect(selectedNames()).toEqual(["q2", "q3"]);
  });

  it("leaves Ctrl A alone without multi", async () => {
    const { user } = await focused({ initialSelection: ["q1"] });
    await user.keyboard("{Control>}a{/Control}");
    expect(selectedNames()).toEqual(["q1"]);
  });

  it("does nothing without rows", async () => {
    const { user, onSelectionChange } = await focused({ rows: [] });
    await user.keyboard("{ArrowDown}{End}");
    expect(onSelectionChange).not.toHaveBeenCalled();
    expect(screen.getByText("Nothing here.")).toBeInTheDocument();
  });

  it("leaves keys typed into a cell's own controls to them", () => {
    const withInput: Column<Queue>[] = [{ id: "edit", header: "Edit", cell: (row) => <input aria-label={row.name} /> }];
    const { onSelectionChange } = setUp({ columns: withInput, initialSelection: ["q1"] });
    const press = fireEvent.keyDown(screen.getByRole("textbox", { name: "q1" }), { key: "ArrowDown" });
    expect(press).toBe(true);
    expect(onSelectionChange).not.toHaveBeenCalled();
  });
});

describe("DataTable menu", () => {
  function withMenu(initialSelection: string[]) {
    const menu = vi.fn((row: Queue, selected: Set<string>): MenuEntry[] => [
      { label: `Purge ${row.name} (${selected.size})`, onSelect: () => {} },
    ]);
    const context = setUp({ multi: true, initialSelection, menu });
    const rightClick = (target: Element) => context.user.pointer({ keys: "[MouseRight]", target });
    return { ...context, menu, rightClick };
  }

  it("replaces the selection with an unselected row before its menu opens", async () => {
    const { menu, rightClick } = withMenu(["q0", "q1"]);
    await rightClick(rowOf("q3"));
    expect(selectedNames()).toEqual(["q3"]);
    expect(menu).toHaveBeenCalledWith({ name: "q3", messages: 3 }, new Set(["q3"]));
    expect(screen.getByRole("menuitem", { name: "Purge q3 (1)" })).toBeInTheDocument();
  });

  it("keeps the selection when the row is selected", async () => {
    const { menu, rightClick } = withMenu(["q0", "q1"]);
    await rightClick(rowOf("q1"));
    expect(selectedNames()).toEqual(["q0", "q1"]);
    expect(menu).toHaveBeenCalledWith({ name: "q1", messages: 1 }, new Set(["q0", "q1"]));
  });

  it("opens an empty menu on a right click outside the rows", async () => {
    const { menu, rightClick } = withMenu(["q0"]);
    await rightClick(rowOf("q1"));
    await userEvent.keyboard("{Escape}");
    await rightClick(header("Name"));
    expect(menu).toHaveBeenCalledTimes(1);
    expect(within(screen.getByRole("menu")).queryAllByRole("menuitem")).toEqual([]);
  });
});

describe("DataTable selectFirst and reveal", () => {
  it("selects the first shown row once, when rows first exist", () => {
    const { rerender, onSelectionChange } = setUp({ rows: [], selectFirst: true, defaultSort: { column: "name", desc: true } });
    expect(onSelectionChange).not.toHaveBeenCalled();
    rerender(<Harness onSelectionChange={onSelectionChange} rows={queues(3)} selectFirst defaultSort={{ column: "name", desc: true }} />);
    expect(selectedNames()).toEqual(["q2"]);
    rerender(<Harness onSelectionChange={onSelectionChange} rows={queues(4)} selectFirst />);
    expect(onSelectionChange).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Props]>([
    ["a selection exists", { initialSelection: ["q3"] }],
    ["a reveal key is given", { reveal: "q4" }],
  ])("doesn't select the first row when %s", (_, props) => {
    setUp({ selectFirst: true, ...props });
    expect(selectedNames()).not.toContain("q0");
  });

  it("reveals a key only once it is among the rows, then selects it", () => {
    const { rerender, onSelectionChange } = setUp({ rows: queues(3), reveal: "q4" });
    expect(onSelectionChange).not.toHaveBeenCalled();
    rerender(<Harness onSelectionChange={onSelectionChange} rows={queues(5)} reveal="q4" />);
    expect(selectedNames()).toEqual(["q4"]);
  });

  it("doesn't choose a revealed row that is selected already", () => {
    const { onSelectionChange } = setUp({ multi: true, initialSelection: ["q1", "q4"], reveal: "q4" });
    expect(onSelectionChange).not.toHaveBeenCalled();
  });
});

describe("DataTable rendering", () => {
  it("shows the empty content below the header when there are no rows", () => {
    setUp({ rows: [], empty: "No queues match." });
    expect(screen.getByText("No queues match.")).toBeInTheDocument();
    expect(screen.getByRole("columnheader", { name: "#" })).toBeInTheDocument();
  });

  it("renders again only the rows whose selection changed", async () => {
    const cells: string[] = [];
    const counted: Column<Queue>[] = [
      {
        id: "name",
        header: "Name",
        cell: (row) => {
          cells.push(row.name);
          return row.name;
        },
      },
    ];
    const { user } = setUp({ columns: counted });
    await user.click(rowOf("q1"));
    cells.length = 0;
    await user.click(rowOf("q3"));
    expect(cells.sort()).toEqual(["q1", "q3"]);
  });

  it("keeps the table at least as wide as its columns", () => {
    setUp({ columns: [{ ...columns[0], width: 300 }, { ...columns[1], width: "10rem" }, columns[2]] });
    expect(screen.getByRole("grid")).toHaveStyle({ minWidth: "664px" });
  });
});
