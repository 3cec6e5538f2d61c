import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { runAdminChange } from "../shared/runAdminChange";
import { enableFlagQuestion, type FeatureFlag } from "./flagRows";

/** Asks, then enables the flag on every node; answers whether it was enabled. */
export async function confirmAndEnableFlag(connectionId: string, flag: Pick<FeatureFlag, "name" | "stability">): Promise<boolean> {
  if (!(await confirmDestructive(connectionId, enableFlagQuestion(flag)))) return false;
  return runAdminChange(connectionId, () => brokerApi(connectionId).put(apiPaths.featureFlagEnable(flag.name), {}), "Feature flag enabled", flag.name);
}
