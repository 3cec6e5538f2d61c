import { confirmDestructive } from "../../shell/dialogs/safety";
import { runAdminChange } from "../shared/runAdminChange";
import { deletedUsersToast, deleteUsers, deleteUsersQuestion } from "./userWrites";

/** Asks, then deletes the users; answers whether they were deleted. */
export async function confirmAndDeleteUsers(connectionId: string, names: readonly string[], sessionUser: string | null): Promise<boolean> {
  if (names.length === 0) return false;
  if (!(await confirmDestructive(connectionId, deleteUsersQuestion(names, sessionUser)))) return false;
  const { title, description } = deletedUsersToast(names);
  return runAdminChange(connectionId, () => deleteUsers(connectionId, names), title, description);
}
