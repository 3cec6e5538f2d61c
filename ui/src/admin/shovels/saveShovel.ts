// The steps of saving a shovel from the dialog, stopping at the first message for the form.
import { brokerApi } from "../../data/brokerApi";
import { objectExists } from "../shared/objectExists";
import { adminErrorText } from "../shared/runAdminChange";
import { maskUriPasswordsIn } from "../shared/uriMask";
import { shovelRequest, type ShovelForm } from "./shovelForm";

export type SaveOutcome = { ok: true; name: string; vhost: string } | { ok: false; message: string };

/** Checks, refuses a new shovel whose name is taken, and stores it; a refusal shows no password. Never rejects. */
export async function saveShovel(connectionId: string, form: ShovelForm, stored: Record<string, unknown> | undefined, editing: boolean): Promise<SaveOutcome> {
  const request = shovelRequest(form, stored);
  if (!request.ok) return request;
  try {
    const api = brokerApi(connectionId);
    if (!editing && (await objectExists(() => api.get(request.path)))) {
      return { ok: false, message: `A shovel named ${request.name} already exists in ${request.vhost}.` };
    }
    await api.put(request.path, { value: request.value });
  } catch (error) {
    return { ok: false, message: maskUriPasswordsIn(adminErrorText(error), request.uris) };
  }
  return { ok: true, name: request.name, vhost: request.vhost };
}
