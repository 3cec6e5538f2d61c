import { Lock } from "lucide-react";
import { useConnectionsStore } from "../data/connectionsStore";

/** Where typed secrets go: the system keychain, or the encrypted file when there is no keychain. */
export function useEncryptedFileBackend(): boolean {
  return useConnectionsStore((state) => state.secretBackend?.backend === "encrypted_file");
}

/** The help line under every secret field. */
export function SecretHelp() {
  const encrypted = useEncryptedFileBackend();
  return (
    <>
      <Lock aria-hidden="true" />
      {encrypted ? "Saved encrypted, never in the connection file" : "Saved in the system keychain, never in the connection file"}
    </>
  );
}

export const savedSecretPlaceholder = "Saved - leave blank to keep";

/** The text of a secret field as the input keeps it: an emptied field keeps the saved secret. */
export function secretValue(text: string): string | null {
  return text === "" ? null : text;
}
