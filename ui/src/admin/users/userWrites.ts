// What the Users section and the new-user dialog send: the exact bodies, and the requests around them.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import type { DestructiveAction } from "../../shell/dialogs/confirmRequest";
import type { UserRow } from "./userRows";

/** A change to a user: new tags, and a new password or the removal of the one it has. */
export interface UserChange {
  tags?: readonly string[];
  password?: string;
  removePassword?: boolean;
}

/** The password the broker keeps for a user: its hash and hashing algorithm, empty when absent. */
export interface StoredPassword {
  hash: string;
  algorithm: string;
}

export function storedPassword(user: unknown): StoredPassword {
  const record = (user ?? {}) as { password_hash?: unknown; hashing_algorithm?: unknown };
  return {
    hash: typeof record.password_hash === "string" ? record.password_hash : "",
    algorithm: typeof record.hashing_algorithm === "string" ? record.hashing_algorithm : "",
  };
}

/** Whether a change leaves the password as it is, so the stored one has to be sent back. */
export function keepsPassword(change: UserChange): boolean {
  return change.password === undefined && !change.removePassword;
}

/**
 * The body of PUT users/{name}. The broker replaces the whole user, so a change that keeps the
 * password sends the stored hash and algorithm back: without them the password would be cleared.
 */
export function updateUserBody(row: Pick<UserRow, "tags">, change: UserChange, stored: StoredPassword): Record<string, unknown> {
  const tags = [...(change.tags ?? row.tags)];
  if (change.password !== undefined) return { tags, password: change.password };
  if (change.removePassword) return { tags, password_hash: "" };
  return stored.algorithm === "" ? { tags, password_hash: stored.hash } : { tags, password_hash: stored.hash, hashing_algorithm: stored.algorithm };
}

/**
 * Changes a user. A change that keeps the password reads the user again just before the write and
 * sends back that hash, not the one of the last poll: a password changed elsewhere meanwhile stays.
 */
export async function updateUser(connectionId: string, row: Pick<UserRow, "name" | "tags">, change: UserChange): Promise<void> {
  const api = brokerApi(connectionId);
  const stored = keepsPassword(change) ? storedPassword(await api.get(apiPaths.user(row.name))) : { hash: "", algorithm: "" };
  await api.put(apiPaths.user(row.name), updateUserBody(row, change, stored));
}

/** The body of PUT users/{name} for a new user. */
export function newUserBody(input: { password: string; noPassword: boolean; tags: readonly string[] }): Record<string, unknown> {
  return input.noPassword ? { password_hash: "", tags: [...input.tags] } : { password: input.password, tags: [...input.tags] };
}

const listedNames = 5;

/** The question before deleting users; the session's own user among them adds a warning. */
export function deleteUsersQuestion(names: readonly string[], sessionUser: string | null): DestructiveAction {
  const self = sessionUser !== null && names.includes(sessionUser) ? " This connection logs in as one of them, so it will stop working." : "";
  if (names.length === 1) {
    const [name] = names;
    return {
      title: `Delete user ${name}`,
      guard: name,
      message: `${name} and its permissions are removed; its connections are closed.${self}`,
      confirmLabel: "Delete user",
    };
  }
  const shown = names.slice(0, listedNames).join(", ") + (names.length > listedNames ? "…" : "");
  return {
    title: `Delete ${names.length} users`,
    message: `${shown} and their permissions are removed; their connections are closed.${self}`,
    confirmLabel: `Delete ${names.length} users`,
  };
}

/** Deletes one user, or several in one bulk request. */
export function deleteUsers(connectionId: string, names: readonly string[]): Promise<unknown> {
  const api = brokerApi(connectionId);
  if (names.length === 1) return api.del(apiPaths.user(names[0]));
  return api.post(apiPaths.usersBulkDelete, { users: [...names] });
}

/** What the success toast of a delete says. */
export function deletedUsersToast(names: readonly string[]): { title: string; description?: string } {
  return names.length === 1 ? { title: "User deleted", description: names[0] } : { title: `Deleted ${names.length} users` };
}

/**
 * The question before the session's own user loses its administrator tag, or null when the change
 * doesn't take it away: the broker then refuses every change from this connection, putting the tag
 * back included.
 */
export function ownTagsQuestion(user: string, sessionUser: string | null, before: readonly string[], after: readonly string[]): DestructiveAction | null {
  if (user !== sessionUser || !before.includes("administrator") || after.includes("administrator")) return null;
  return {
    title: `Remove administrator from ${user}`,
    guard: user,
    message: `This connection logs in as ${user} and will lose its admin rights: the broker then refuses every change from it, putting the tag back included.`,
    confirmLabel: "Save tags",
  };
}

/** The question before the session's own user gets a new password, or null for another user. */
export function ownPasswordQuestion(user: string, sessionUser: string | null): DestructiveAction | null {
  if (user !== sessionUser) return null;
  return {
    title: `Change the password of ${user}`,
    guard: user,
    message: `This connection logs in as ${user} and will stop working until its saved password is changed too.`,
    confirmLabel: "Change password",
  };
}

/** The question before a user's password is removed. */
export function removePasswordQuestion(user: string, sessionUser: string | null): DestructiveAction {
  const self = user === sessionUser ? ` This connection logs in as ${user} and will stop working.` : "";
  return {
    title: "Remove password",
    message: `${user} will no longer be able to log in with a password.${self}`,
    confirmLabel: "Remove password",
  };
}
