import { Pencil, RotateCcw, Trash2 } from "lucide-react";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { shortNodeName } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { MissingValue } from "../../kit/ToneLabel";
import { TypedTree } from "../../kit/tree";
import { readOnlyTitle } from "../shared/constants";
import { maskUriPassword, maskUris } from "../shared/uriMask";
import { reasonText, ShovelState } from "./shovelColumns";
import { endText, protocolText, type ShovelRow } from "./shovelRows";

const staticTip = "Static shovels are set in the broker's configuration";

const uri = (value: string | undefined) => (value ? maskUriPassword(value) : <MissingValue />);

/** One shovel: its state and ends, why it stopped, and its stored definition. */
export function ShovelInspector({
  row,
  readOnly,
  onRestart,
  onEdit,
  onDelete,
}: {
  row: ShovelRow;
  readOnly: boolean;
  onRestart: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const status = row.status;
  const definitionTip = (tip: string) => (readOnly ? readOnlyTitle : row.def ? tip : staticTip);
  return (
    <Inspector
      label="Shovel"
      title={row.name}
      subtitle={`${row.type} shovel`}
      actions={
        <>
          <Button variant="ghost" size="sm" disabled={readOnly || !status} title={readOnly ? readOnlyTitle : "Restart"} onClick={onRestart}>
            <RotateCcw aria-hidden="true" />
            Restart
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label="Edit shovel" disabled={readOnly || !row.def} title={definitionTip("Edit shovel")} onClick={onEdit}>
            <Pencil aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label="Delete shovel" disabled={readOnly || !row.def} title={definitionTip("Delete shovel")} onClick={onDelete}>
            <Trash2 aria-hidden="true" />
          </Button>
        </>
      }
    >
      <div className="px-3 py-2">
        <FactList
          rows={[
            { label: "state", value: <ShovelState state={row.state} /> },
            { label: "vhost", value: row.vhost },
            { label: "node", value: status?.node ? shortNodeName(status.node) : <MissingValue /> },
            { label: "source", value: endText(row, "src") },
            { label: "source URI", value: uri(status?.src_uri) },
            { label: "destination", value: endText(row, "dest") },
            { label: "dest URI", value: uri(status?.dest_uri) },
            { label: "protocol", value: protocolText(row) },
            { label: "since", value: status?.timestamp ?? <MissingValue /> },
          ]}
        />
      </div>
      {status?.reason ? (
        <>
          <SectionBar>Reason</SectionBar>
          <p className="px-3 py-2 text-sm break-words text-danger">{reasonText(status.reason)}</p>
        </>
      ) : null}
      {row.def ? (
        <>
          <SectionBar>Definition</SectionBar>
          <TypedTree value={maskUris(row.def.value)} open={2} className="py-1" />
        </>
      ) : null}
    </Inspector>
  );
}
