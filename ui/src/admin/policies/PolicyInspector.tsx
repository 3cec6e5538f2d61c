import { Pencil, Trash2 } from "lucide-react";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { TypedTree } from "../../kit/tree";
import { readOnlyProps } from "../shared/readOnlyProps";
import type { BrokerPolicy } from "./policiesData";
import { PolicyPreview } from "./PolicyPreview";

/** One policy: where and how it applies, its definition and what it reaches now. */
export function PolicyInspector({
  cid,
  policy,
  operator,
  shown,
  onEdit,
  onDelete,
}: {
  cid: string;
  policy: BrokerPolicy;
  operator: boolean;
  shown: boolean;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const readOnly = readOnlyProps(cid);
  return (
    <Inspector
      label="Policy"
      title={policy.name}
      subtitle={operator ? "Operator policy" : "Policy"}
      actions={
        <>
          <Button variant="ghost" size="sm" title="Edit policy" {...readOnly} onClick={onEdit}>
            <Pencil aria-hidden="true" />
            Edit
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label="Delete policy" title="Delete policy" {...readOnly} onClick={onDelete}>
            <Trash2 aria-hidden="true" />
          </Button>
        </>
      }
    >
      <div className="px-3 py-2">
        <FactList
          rows={[
            { label: "vhost", value: policy.vhost },
            { label: "pattern", value: policy.pattern },
            { label: "apply to", value: policy["apply-to"] },
            { label: "priority", value: String(policy.priority) },
          ]}
        />
      </div>
      <SectionBar>Definition</SectionBar>
      <TypedTree value={policy.definition} open={3} className="py-1" />
      <PolicyPreview cid={cid} policy={policy} shown={shown} />
      <p className="border-t border-line px-3 py-2 text-xs text-fg-3">Changes apply to matching objects immediately.</p>
    </Inspector>
  );
}
