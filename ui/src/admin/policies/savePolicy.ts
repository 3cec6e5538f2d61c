// The steps of saving a policy from the dialog, stopping at the first message for the form.
import { brokerApi } from "../../data/brokerApi";
import { objectExists } from "../shared/objectExists";
import { adminErrorText } from "../shared/runAdminChange";
import { policyRequest, type PolicyFormValues } from "./policyForm";

export type SaveOutcome = { ok: true; name: string; vhost: string } | { ok: false; message: string };

/** Checks, refuses a new policy whose name is taken, and stores it. Never rejects. */
export async function savePolicy(connectionId: string, values: PolicyFormValues, operator: boolean, editing: boolean): Promise<SaveOutcome> {
  const request = policyRequest(values, operator);
  if (!request.ok) return request;
  try {
    const api = brokerApi(connectionId);
    if (!editing && (await objectExists(() => api.get(request.path)))) {
      return { ok: false, message: `A policy named ${request.name} already exists in ${request.vhost}. Edit that one instead.` };
    }
    await api.put(request.path, request.body);
  } catch (error) {
    return { ok: false, message: adminErrorText(error) };
  }
  return { ok: true, name: request.name, vhost: request.vhost };
}
