// Removing one binding after the user confirmed it.
import { toast } from "sonner";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { invalidateLive } from "../../data/liveCache";
import { confirmDestructive, isReadOnly } from "../../shell/dialogs/safety";
import { exchangeRefreshKeys, unbindConfirmation, unbindPath, type BindingRow } from "./exchangeBindings";

/** Answers whether the binding was removed. */
export async function unbind(connectionId: string, exchange: { vhost: string; name: string }, binding: BindingRow): Promise<boolean> {
  if (isReadOnly(connectionId)) return false;
  if (!(await confirmDestructive(connectionId, unbindConfirmation(binding)))) return false;
  try {
    await brokerApi(connectionId).del(unbindPath({ ...binding, vhost: binding.vhost ?? exchange.vhost }));
  } catch (error) {
    toast.error(`Could not remove the binding: ${errorText(error)}`);
    return false;
  }
  toast.success("Binding removed");
  for (const key of exchangeRefreshKeys(connectionId, exchange.vhost, exchange.name)) invalidateLive(key);
  return true;
}
