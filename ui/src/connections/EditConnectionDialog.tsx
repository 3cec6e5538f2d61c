import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { commandApi } from "../data/commandApi";
import type { ConnectionProfile } from "../data/profiles";
import { ConnectionForm } from "./ConnectionForm";
import { errorMessage } from "./errorMessage";

export interface EditConnectionDialogProps {
  id: string;
  duplicate?: boolean;
  onClose: () => void;
}

/** Loads a saved profile, then shows the form editing it or a copy of it. */
export function EditConnectionDialog({ id, duplicate = false, onClose }: EditConnectionDialogProps) {
  const [profile, setProfile] = useState<ConnectionProfile | null>(null);
  // The host hands a new closing function on every render; the load must not start again for it.
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    let closed = false;
    commandApi.getConnectionProfile(id).then(
      (loaded) => {
        if (!closed) setProfile(loaded);
      },
      (error: unknown) => {
        if (closed) return;
        toast.error("Couldn't open the connection", { description: errorMessage(error) });
        close.current();
      },
    );
    return () => {
      closed = true;
    };
  }, [id]);

  if (profile === null) return null;
  return duplicate ? (
    <ConnectionForm copyOf={profile} onSaved={onClose} onCancel={onClose} />
  ) : (
    <ConnectionForm editing={profile} onSaved={onClose} onCancel={onClose} />
  );
}

export default EditConnectionDialog;
