// The Users section's rows, built from the four lists its live entry loads. Plain logic.
import { formatInt } from "../../kit/format";
import { parseTags } from "../shared/text";

export interface BrokerUser {
  name: string;
  tags?: unknown;
  password_hash?: string;
  hashing_algorithm?: string;
  limits?: Record<string, number>;
}

export interface PermissionEntry {
  user: string;
  vhost: string;
  configure: string;
  write: string;
  read: string;
}

export interface TopicPermissionEntry {
  user: string;
  vhost: string;
  exchange: string;
  write: string;
  read: string;
}

/** An entry of GET user-limits or vhost-limits: the user's or vhost's limits under `value`. */
export interface LimitEntry {
  user?: string;
  vhost?: string;
  value: Record<string, number>;
}

export interface UsersData {
  users: BrokerUser[];
  permissions: PermissionEntry[];
  topicPermissions: TopicPermissionEntry[];
  userLimits: LimitEntry[];
}

export interface UserRow {
  name: string;
  tags: string[];
  hasPassword: boolean;
  /** Kept to tell whether there is a password; never shown. */
  hash: string;
  algorithm: string;
  perms: PermissionEntry[];
  tperms: TopicPermissionEntry[];
  limits: Record<string, number>;
}

export function buildUserRows(data: UsersData): UserRow[] {
  return data.users.map((user) => {
    const hash = user.password_hash ?? "";
    return {
      name: user.name,
      tags: parseTags(user.tags),
      hasPassword: hash !== "",
      hash,
      algorithm: user.hashing_algorithm ?? "",
      perms: data.permissions.filter((entry) => entry.user === user.name),
      tperms: data.topicPermissions.filter((entry) => entry.user === user.name),
      limits: data.userLimits.find((entry) => entry.user === user.name)?.value ?? user.limits ?? {},
    };
  });
}

/** Limits as "connections 10, channels 5"; empty when there are none. */
export function limitsText(limits: Readonly<Record<string, number>>): string {
  return Object.entries(limits)
    .map(([name, value]) => `${name.replace(/^max-/, "")} ${formatInt(value)}`)
    .join(", ");
}

/** The vhosts a user can access, as the table shows them. */
export function accessText(row: Pick<UserRow, "perms">): string {
  return row.perms.map((entry) => entry.vhost).join(", ");
}

/** What the inspector says of a user's password. */
export function passwordStateText(row: Pick<UserRow, "hasPassword" | "algorithm">): string {
  if (!row.hasPassword) return "None: it can only log in through another mechanism.";
  const algorithm = row.algorithm.replace(/^rabbit_password_hashing_/, "");
  return `Set (${algorithm === "" ? "hashed" : algorithm}).`;
}

/** Whether a user stays under the section's filter: its name or one of its tags holds the text. */
export function userMatches(row: Pick<UserRow, "name" | "tags">, filter: string): boolean {
  const needle = filter.trim().toLowerCase();
  return row.name.toLowerCase().includes(needle) || row.tags.some((tag) => tag.toLowerCase().includes(needle));
}
