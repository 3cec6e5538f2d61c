import { brokerApi } from "../../data/brokerApi";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { runAdminChange } from "../shared/runAdminChange";
import type { BrokerPolicy } from "./policiesData";
import { policyPath } from "./policyForm";

/** Asks with the policy's name as guard, then deletes it; answers whether it was deleted. */
export async function confirmAndDeletePolicy(connectionId: string, policy: BrokerPolicy, operator: boolean): Promise<boolean> {
  const asked = await confirmDestructive(connectionId, {
    title: `Delete ${operator ? "operator " : ""}policy ${policy.name}`,
    message: `Queues and exchanges in ${policy.vhost} matching ${policy.pattern} lose what this policy gave them, immediately.`,
    confirmLabel: "Delete policy",
    guard: policy.name,
  });
  if (!asked) return false;
  const path = policyPath(operator, policy.vhost, policy.name);
  return runAdminChange(connectionId, () => brokerApi(connectionId).del(path), "Policy deleted", `${policy.name} on ${policy.vhost}`);
}
