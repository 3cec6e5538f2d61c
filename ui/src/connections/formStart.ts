// Where the connection form starts: the edited profile, a copy of another, or a new connection.
import type { ConnectionProfile } from "../data/profiles";
import { profileInputDefaults, profileToInput, type ProfileFormInput } from "./profileDefaults";

/** The colour a new connection starts with. */
export const newConnectionColor = "#1E9AA6";

/**
 * Where the form starts: the edited profile, a copy of another under a new name, or a new connection
 * given by its URL.
 */
export function initialFormInput(editing?: ConnectionProfile, copyOf?: ConnectionProfile): ProfileFormInput {
  if (editing) return profileToInput(editing);
  if (copyOf) return duplicateInput(copyOf);
  return { ...profileInputDefaults(), color: newConnectionColor, source: { kind: "uri", uri: "" } };
}

/**
 * A copy of a saved profile, to be saved under a new id. Secrets are not copied, so neither are the
 * flags saying a client secret or a key passphrase is saved: the copy would otherwise claim secrets
 * it lacks and fail when it connects.
 */
export function duplicateInput(profile: ConnectionProfile): ProfileFormInput {
  const input = profileToInput(profile);
  return {
    ...input,
    id: null,
    name: `${profile.name} copy`,
    oauth2: { ...input.oauth2, hasSecret: false },
    sshTunnel: input.sshTunnel ? { ...input.sshTunnel, privateKeyHasPassphrase: false } : null,
  };
}
