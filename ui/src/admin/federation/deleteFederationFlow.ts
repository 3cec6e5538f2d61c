import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { runAdminChange } from "../shared/runAdminChange";
import type { FederationParameter } from "./federationRows";

export type FederationNoun = "upstream" | "upstream set";

const components: Record<FederationNoun, string> = { upstream: "federation-upstream", "upstream set": "federation-upstream-set" };

/** Asks with the name as guard, then deletes the upstream or set; answers whether it was deleted. */
export async function confirmAndDeleteFederation(connectionId: string, noun: FederationNoun, parameter: FederationParameter): Promise<boolean> {
  const asked = await confirmDestructive(connectionId, {
    title: `Delete ${noun} ${parameter.name}`,
    message: `Federation links that use ${parameter.name} in ${parameter.vhost} stop.`,
    confirmLabel: `Delete ${noun}`,
    guard: parameter.name,
  });
  if (!asked) return false;
  const path = apiPaths.parameter(components[noun], parameter.vhost, parameter.name);
  const title = `${noun[0].toUpperCase()}${noun.slice(1)} deleted`;
  return runAdminChange(connectionId, () => brokerApi(connectionId).del(path), title, parameter.name);
}
