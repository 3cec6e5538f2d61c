import type { Column } from "../../kit/table";
import { MissingValue } from "../../kit/ToneLabel";
import { TagCodes } from "../shared/TagCodes";
import { accessText, limitsText, type UserRow } from "./userRows";

function TextOrMissing({ text }: { text: string }) {
  return text === "" ? <MissingValue /> : <>{text}</>;
}

export const userColumns: readonly Column<UserRow>[] = [
  { id: "name", header: "name", width: 190, cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "tags", header: "tags", width: 230, cell: (row) => <TagCodes tags={row.tags} />, sortValue: (row) => row.tags.join(",") },
  { id: "access", header: "can access vhosts", cell: (row) => <TextOrMissing text={accessText(row)} />, sortValue: (row) => row.perms.length },
  {
    id: "password",
    header: "password",
    width: 90,
    mono: false,
    cell: (row) => (row.hasPassword ? "set" : <MissingValue />),
    sortValue: (row) => row.hasPassword,
  },
  { id: "limits", header: "limits", width: 190, cell: (row) => <TextOrMissing text={limitsText(row.limits)} /> },
];
