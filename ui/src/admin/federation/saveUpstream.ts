// The steps of saving an upstream from the dialog, stopping at the first message for the form.
import { brokerApi } from "../../data/brokerApi";
import { objectExists } from "../shared/objectExists";
import { adminErrorText } from "../shared/runAdminChange";
import { maskUriPasswordsIn } from "../shared/uriMask";
import { upstreamRequest, type UpstreamForm } from "./upstreamForm";

export type SaveOutcome = { ok: true; name: string; vhost: string } | { ok: false; message: string };

/** Checks, refuses a new upstream whose name is taken, and stores it; a refusal shows no password. Never rejects. */
export async function saveUpstream(connectionId: string, form: UpstreamForm, stored: Record<string, unknown> | undefined, editing: boolean): Promise<SaveOutcome> {
  const request = upstreamRequest(form, stored);
  if (!request.ok) return request;
  try {
    const api = brokerApi(connectionId);
    if (!editing && (await objectExists(() => api.get(request.path)))) {
      return { ok: false, message: `An upstream named ${request.name} already exists in ${request.vhost}.` };
    }
    await api.put(request.path, { value: request.value });
  } catch (error) {
    return { ok: false, message: maskUriPasswordsIn(adminErrorText(error), request.uris) };
  }
  return { ok: true, name: request.name, vhost: request.vhost };
}
