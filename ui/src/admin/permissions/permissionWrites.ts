// What the permission editors send and ask. Plain logic apart from the requests themselves.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import type { DestructiveAction } from "../../shell/dialogs/confirmRequest";

export interface Patterns {
  configure: string;
  write: string;
  read: string;
}

export interface TopicPatterns {
  exchange: string;
  write: string;
  read: string;
}

/** What a grant gives: everything. */
export const fullAccess: Patterns = { configure: ".*", write: ".*", read: ".*" };

export function savePermissions(connectionId: string, vhost: string, user: string, patterns: Patterns): Promise<unknown> {
  const { configure, write, read } = patterns;
  return brokerApi(connectionId).put(apiPaths.permission(vhost, user), { configure, write, read });
}

export function clearPermissions(connectionId: string, vhost: string, user: string): Promise<unknown> {
  return brokerApi(connectionId).del(apiPaths.permission(vhost, user));
}

export function saveTopicPermissions(connectionId: string, vhost: string, user: string, patterns: TopicPatterns): Promise<unknown> {
  const { exchange, write, read } = patterns;
  return brokerApi(connectionId).put(apiPaths.topicPermission(vhost, user), { exchange, write, read });
}

/** Removes every exchange's topic permissions of the user on the vhost: the API has no narrower delete. */
export function clearTopicPermissions(connectionId: string, vhost: string, user: string): Promise<unknown> {
  return brokerApi(connectionId).del(apiPaths.topicPermission(vhost, user));
}

export function clearPermissionsQuestion(user: string, vhost: string): DestructiveAction {
  return {
    title: "Clear permissions",
    message: `${user} will lose access to vhost ${vhost}; its open connections there are closed.`,
    confirmLabel: "Clear",
  };
}

export function clearTopicPermissionsQuestion(user: string, vhost: string): DestructiveAction {
  return {
    title: "Clear topic permissions",
    message: `This clears every topic permission of ${user} on vhost ${vhost}, for all exchanges.`,
    confirmLabel: "Clear",
  };
}

/** The options that have no entry yet, in their order. */
export function ungranted(options: readonly string[], granted: readonly string[]): string[] {
  return options.filter((option) => !granted.includes(option));
}
