// The Policies section: the broker's policies or operator policies, what each one reaches, and the
// dialog that creates and edits them.
import { useMemo, useState } from "react";
import { Button } from "../../kit/Button";
import { formatInt } from "../../kit/format";
import { FilterInput } from "../../kit/FilterInput";
import type { MenuEntry } from "../../kit/menus";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { DataTable } from "../../kit/table";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { useLive } from "../../data/liveCache";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { isReadOnly } from "../../shell/dialogs/safety";
import { tabIcon } from "../../shell/tabs/tabIcons";
import type { AdminSectionProps } from "../sections";
import { AdminSectionLayout } from "../shared/AdminSectionLayout";
import { LiveContent } from "../shared/LiveContent";
import { readOnlyProps } from "../shared/readOnlyProps";
import { confirmAndDeletePolicy } from "./deletePolicyFlow";
import { fetchPoliciesData, focusedPolicyKey, policiesKey, policyKey, policyMatchesFilter, type BrokerPolicy } from "./policiesData";
import { policyColumns } from "./policyColumns";
import { PolicyInspector } from "./PolicyInspector";

type Kind = "user" | "operator";

const sectionIcon = tabIcon({ kind: "admin", section: "policies" });
const byName = { column: "name", desc: false };

export default function PoliciesSection({ cid, tab, shown }: AdminSectionProps) {
  const live = useLive(policiesKey(cid), () => fetchPoliciesData(cid), { enabled: shown });
  const [kind, setKind] = useState<Kind>("user");
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const readOnly = isReadOnly(cid);
  const operator = kind === "operator";

  const policies = useMemo(() => (live.data ? live.data[kind] : []), [live.data, kind]);
  const shownPolicies = useMemo(() => policies.filter((policy) => policyMatchesFilter(policy, filter)), [policies, filter]);
  const inspected = selected.size === 1 ? policies.find((policy) => selected.has(policyKey(policy))) : undefined;

  const switchKind = (next: Kind) => {
    setKind(next);
    setSelected(new Set());
  };
  const edit = (policy: BrokerPolicy) => {
    if (isReadOnly(cid)) return;
    openDialog("create-policy", { connectionId: cid, vhost: policy.vhost, name: policy.name, data: { policy, operator } });
  };
  const remove = async (policy: BrokerPolicy) => {
    if (await confirmAndDeletePolicy(cid, policy, operator)) setSelected(new Set());
  };
  const menu = (policy: BrokerPolicy): MenuEntry[] => [
    { label: "Edit policy", disabled: readOnly, onSelect: () => edit(policy) },
    { separator: true },
    { label: "Delete policy", danger: true, disabled: readOnly, onSelect: () => void remove(policy) },
  ];

  const toolbar = (
    <ViewToolbar>
      <ViewTitle
        icon={sectionIcon}
        name="Policies"
        kind={`${formatInt(live.data?.user.length ?? 0)} user · ${formatInt(live.data?.operator.length ?? 0)} operator`}
      />
      <SegmentedControl
        aria-label="Kind of policy"
        value={kind}
        onChange={switchKind}
        options={[
          { value: "user", label: "User policies" },
          { value: "operator", label: "Operator policies" },
        ]}
      />
      <FilterInput value={filter} onChange={setFilter} placeholder="Filter by name, vhost or pattern" />
      <Spacer />
      <Button size="sm" variant="secondary" {...readOnlyProps(cid)} onClick={() => openDialog("create-policy", { connectionId: cid, data: { operator } })}>
        {operator ? "New operator policy" : "New policy"}
      </Button>
    </ViewToolbar>
  );

  const inspector = inspected ? (
    <PolicyInspector
      key={policyKey(inspected)}
      cid={cid}
      policy={inspected}
      operator={operator}
      shown={shown}
      onEdit={() => edit(inspected)}
      onDelete={() => void remove(inspected)}
    />
  ) : null;

  const empty = filter.trim() !== "" ? "No policies match." : operator ? "No operator policies." : "No policies.";

  return (
    <AdminSectionLayout toolbar={toolbar} inspector={inspector}>
      <LiveContent hasData={live.data !== undefined} error={live.error} onRetry={() => void live.refresh()}>
        {() => (
          <DataTable
            key={kind}
            aria-label={operator ? "Operator policies" : "Policies"}
            className="h-full"
            rows={shownPolicies}
            columns={policyColumns}
            rowKey={policyKey}
            selected={selected}
            onSelectionChange={setSelected}
            onOpen={edit}
            selectFirst
            reveal={focusedPolicyKey(policies, tab.focus)}
            menu={menu}
            defaultSort={byName}
            empty={empty}
          />
        )}
      </LiveContent>
    </AdminSectionLayout>
  );
}
