// The steps of creating a vhost from the dialog, stopping at the first message for the form.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { objectExists } from "../shared/objectExists";
import { adminErrorText } from "../shared/runAdminChange";
import { newVhostBody } from "./vhostWrites";

export interface NewVhostInput {
  name: string;
  description: string;
  tags: readonly string[];
  queueType: string;
}

export type CreateVhostOutcome =
  | { kind: "refused"; message: string }
  /** The vhost exists; `grantError` is the text of a failed grant to the session's user. */
  | { kind: "created"; name: string; grantError: string | null };

/** Checks, creates the vhost and gives the session's user (when there is one) full access. Never rejects. */
export async function createVhost(connectionId: string, input: NewVhostInput, sessionUser: string | null): Promise<CreateVhostOutcome> {
  const name = input.name.trim();
  if (name === "") return { kind: "refused", message: "Give the virtual host a name." };
  try {
    const api = brokerApi(connectionId);
    if (await objectExists(() => api.get(apiPaths.vhost(name)))) return { kind: "refused", message: `A virtual host named ${name} already exists.` };
    await api.put(apiPaths.vhost(name), newVhostBody(input));
  } catch (error) {
    return { kind: "refused", message: adminErrorText(error) };
  }
  if (sessionUser === null) return { kind: "created", name, grantError: null };
  try {
    await brokerApi(connectionId).put(apiPaths.permission(name, sessionUser), { configure: ".*", write: ".*", read: ".*" });
    return { kind: "created", name, grantError: null };
  } catch (error) {
    return { kind: "created", name, grantError: adminErrorText(error) };
  }
}
