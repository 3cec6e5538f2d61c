import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { runAdminChange } from "../shared/runAdminChange";
import { deleteVhostQuestion } from "./vhostWrites";

/** Asks, then deletes the vhost; answers whether it was deleted. */
export async function confirmAndDeleteVhost(connectionId: string, name: string): Promise<boolean> {
  if (!(await confirmDestructive(connectionId, deleteVhostQuestion(name)))) return false;
  return runAdminChange(connectionId, () => brokerApi(connectionId).del(apiPaths.vhost(name)), "Virtual host deleted", name);
}
