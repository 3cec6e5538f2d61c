// Deletes an exchange, optionally only when nothing is bound from it. The default and amq.*
// exchanges belong to the broker and can't be deleted.
import { useState } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { withQuery } from "../../data/query";
import { useConnectionsStore } from "../../data/connectionsStore";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { Checkbox } from "../../kit/Checkbox";
import { dataFont } from "../../kit/cn";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { confirmDestructive, isReadOnly } from "../../shell/dialogs/safety";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { useProfileFlags } from "../publish/useProfileFlags";
import { DialogError } from "./DialogError";
import { isBuiltInExchange } from "./objectForms";
import { invalidateConnectionKeys, routingKeys } from "./refreshKeys";

function isGuarded(connectionId: string): boolean {
  const entry = useConnectionsStore.getState().profiles.find((profile) => profile.id === connectionId);
  return entry !== undefined && (entry.typedConfirmation || entry.environment === "production");
}

function closeExchangeTabs(connectionId: string, vhost: string, name: string): void {
  const { tabs, closeTab } = useTabsStore.getState();
  for (const tab of tabs) {
    if (tab.kind === "exchange" && tab.connection?.id === connectionId && tab.vhost === vhost && (tab.name ?? "") === name) {
      closeTab(tab.id);
    }
  }
}

export default function DeleteExchangeDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId, vhost = "/", name = "" } = context;
  const { readOnly } = useProfileFlags(connectionId);
  const [ifUnused, setIfUnused] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const builtIn = isBuiltInExchange(name);

  const remove = async () => {
    if (builtIn || busy || isReadOnly(connectionId)) return;
    setError(null);
    if (isGuarded(connectionId)) {
      const confirmed = await confirmDestructive(connectionId, {
        title: "Delete exchange",
        guard: name,
        message: `Delete exchange ${name} in ${vhost}? Its bindings go with it and messages published to it are dropped.`,
        confirmLabel: "Delete",
      });
      if (!confirmed) return;
    }
    setBusy(true);
    try {
      await brokerApi(connectionId).del(withQuery(apiPaths.exchange(vhost, name), { "if-unused": ifUnused || null }));
      toast.success(`Deleted exchange ${name}`);
      closeExchangeTabs(connectionId, vhost, name);
      invalidateConnectionKeys(connectionId, ["exchange", "exchanges", ...routingKeys]);
      onClose();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <>
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button variant="destructive" disabled={readOnly || builtIn || busy} onClick={() => void remove()}>
        Delete exchange
      </Button>
    </>
  );

  return (
    <DialogFrame title="Delete exchange" danger onClose={onClose} footer={footer}>
      <div data-slot="delete-exchange-dialog" className="flex flex-col gap-3">
        {readOnly ? (
          <Banner tone="info">
            This connection is <b>read-only</b>.
          </Banner>
        ) : null}
        {builtIn ? (
          <Banner tone="warn">
            The default and <b>amq.*</b> exchanges are built in and cannot be deleted.
          </Banner>
        ) : null}
        <p className="text-fg-2">
          Delete <b className={dataFont}>{name === "" ? "(default)" : name}</b> in <span className={dataFont}>{vhost}</span>. Its
          bindings are removed and messages published to it are dropped.
        </p>
        <label className="flex items-center gap-2 text-sm">
          <Checkbox checked={ifUnused} onCheckedChange={(checked) => setIfUnused(checked === true)} />
          Only if unused (nothing bound from it), otherwise the broker refuses
        </label>
        <DialogError error={error} />
      </div>
    </DialogFrame>
  );
}
