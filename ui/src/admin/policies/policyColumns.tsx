import type { Column } from "../../kit/table";
import { definitionText } from "../shared/policyKeys";
import type { BrokerPolicy } from "./policiesData";

export const policyColumns: readonly Column<BrokerPolicy>[] = [
  { id: "vhost", header: "vhost", width: 130, cell: (row) => <span className="text-fg-3">{row.vhost}</span>, sortValue: (row) => row.vhost },
  { id: "name", header: "name", width: 190, cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "pattern", header: "pattern", width: 220, cell: (row) => <span className="text-json-string">{row.pattern}</span>, sortValue: (row) => row.pattern },
  { id: "applyTo", header: "apply to", width: 120, cell: (row) => row["apply-to"], sortValue: (row) => row["apply-to"] },
  { id: "priority", header: "priority", width: 80, align: "right", cell: (row) => String(row.priority), sortValue: (row) => row.priority },
  { id: "definition", header: "definition", cell: (row) => definitionText(row.definition) },
];
