// The Users section's live entry: four lists loaded at once.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import type { UsersData } from "./userRows";

export function usersKey(connectionId: string): string {
  return `${connectionId}:admin:users`;
}

/** Users, permissions, topic permissions and user limits; a failure of the limits counts as none. */
export async function fetchUsersData(connectionId: string): Promise<UsersData> {
  const api = brokerApi(connectionId);
  const [users, permissions, topicPermissions, userLimits] = await Promise.all([
    api.get<UsersData["users"]>(apiPaths.users),
    api.get<UsersData["permissions"]>(apiPaths.permissions),
    api.get<UsersData["topicPermissions"]>(apiPaths.topicPermissions),
    api.get<UsersData["userLimits"]>(apiPaths.userLimits).catch(() => []),
  ]);
  return { users: users ?? [], permissions: permissions ?? [], topicPermissions: topicPermissions ?? [], userLimits: userLimits ?? [] };
}
