// The typed guard of a dialog that carries its own confirm button: on a guarded connection the
// dialog's action waits until the object's name has been typed exactly.
import { useState, type ReactNode } from "react";
import { cn, dataFont } from "../../kit/cn";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { connectionColor } from "../../kit/connectionColor";
import { Input } from "../../kit/Input";
import { guardedPhrase } from "./confirmRequest";
import { useConnectionsStore } from "../../data/connectionsStore";
import { profileEntry } from "./safety";
import { typedGuardPasses } from "./typedCheck";

export interface TypedGuard {
  /** Whether the connection asks for the name to be typed. */
  guarded: boolean;
  /** Whether the dialog's action may run. */
  ok: boolean;
  /** The box with the field to type into; null when not guarded. */
  field: ReactNode;
  /** The connection's name, or "this connection" when it is not in the profile list. */
  profileName: string;
}

export function useTypedGuard(connectionId: string, name: string): TypedGuard {
  const profile = useConnectionsStore((state) => profileEntry(state.profiles, connectionId));
  const [value, setValue] = useState("");
  const guarded = profile?.typedConfirmation ?? false;
  const profileName = profile?.name ?? "this connection";
  if (!profile || !guarded) return { guarded: false, ok: true, field: null, profileName };

  const field = (
    <div className="mt-3 flex flex-col gap-2 rounded-md bg-danger/8 p-3">
      <p className="flex flex-wrap items-center gap-x-1.5 text-sm">
        <ConnectionBadge name={profile.name} color={connectionColor(profile.id, profile.color)} />
        <span>
          <b>{profile.name}</b> {guardedPhrase(profile.environment, "is guarded")}. Type{" "}
          <b className={cn(dataFont, "whitespace-pre")}>{name}</b> to confirm.
        </span>
      </p>
      <Input
        autoFocus
        autoComplete="off"
        spellCheck={false}
        // The field's own 13 px would win over the data font's size without the mark.
        className={cn(dataFont, "text-[12.5px]!")}
        aria-label={`Type ${name} to confirm`}
        value={value}
        onChange={(event) => setValue(event.target.value)}
      />
    </div>
  );
  return { guarded, ok: typedGuardPasses(value, name), field, profileName };
}
