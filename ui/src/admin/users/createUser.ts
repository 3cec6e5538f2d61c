// The steps of creating a user from the dialog, stopping at the first message for the form.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { objectExists } from "../shared/objectExists";
import { adminErrorText } from "../shared/runAdminChange";
import { newUserBody } from "./userWrites";

export interface NewUserInput {
  name: string;
  password: string;
  confirm: string;
  noPassword: boolean;
  tags: readonly string[];
  /** The vhost to grant access to, with the three patterns; null for none. */
  access: { vhost: string; configure: string; write: string; read: string } | null;
}

export type CreateUserOutcome =
  /** Nothing was written; the text goes under the form. */
  | { kind: "refused"; message: string }
  /** The user exists; `grantError` is the text of a failed grant of its initial access. */
  | { kind: "created"; name: string; grantError: string | null };

/** The first message about the input itself, before anything is asked of the broker; null when there is none. */
export function newUserInputMessage(input: Pick<NewUserInput, "name" | "password" | "confirm" | "noPassword">): string | null {
  if (input.name.trim() === "") return "Give the user a name.";
  if (input.noPassword) return null;
  if (input.password === "") return "Set a password, or choose to create the user without one.";
  if (input.password !== input.confirm) return "The passwords differ.";
  return null;
}

/** Checks, creates the user and grants its initial access. Never rejects. */
export async function createUser(connectionId: string, input: NewUserInput): Promise<CreateUserOutcome> {
  const message = newUserInputMessage(input);
  if (message !== null) return { kind: "refused", message };
  const name = input.name.trim();
  try {
    const api = brokerApi(connectionId);
    if (await objectExists(() => api.get(apiPaths.user(name)))) return { kind: "refused", message: `A user named ${name} already exists.` };
    await api.put(apiPaths.user(name), newUserBody(input));
  } catch (error) {
    return { kind: "refused", message: adminErrorText(error) };
  }
  if (input.access === null) return { kind: "created", name, grantError: null };
  const { vhost, configure, write, read } = input.access;
  try {
    await brokerApi(connectionId).put(apiPaths.permission(vhost, name), { configure, write, read });
    return { kind: "created", name, grantError: null };
  } catch (error) {
    return { kind: "created", name, grantError: adminErrorText(error) };
  }
}
