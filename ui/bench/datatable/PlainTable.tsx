// The reference: the same rows and cells in a plain table that renders every row, as a list without
// windowing would.
import type { BenchRow } from "./benchRows";
import { benchColumns } from "./benchRows";

export function PlainTable({ rows }: { rows: readonly BenchRow[] }) {
  return (
    <div data-bench-scroller="" style={{ height: "100vh", overflow: "auto" }}>
      <table className="font-data w-full table-fixed border-separate border-spacing-0">
        <colgroup>
          <col style={{ width: 44 }} />
          {benchColumns.map((column) => (
            <col key={column.id} style={{ width: column.width }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th className="sticky top-0 h-[30px] bg-panel">#</th>
            {benchColumns.map((column) => (
              <th key={column.id} className="sticky top-0 h-[30px] bg-panel px-2.5 text-left text-sm font-medium text-fg-2">
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr key={row.name} data-index={index}>
              <td className="box-content h-6 truncate border-b border-line-soft px-1 text-right text-fg-3">{index + 1}</td>
              {benchColumns.map((column) => (
                <td key={column.id} className="box-content h-6 truncate border-b border-line-soft px-2.5">
                  {column.cell(row, index)}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
