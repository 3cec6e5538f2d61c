import { Lock } from "lucide-react";
import type { SshAuthMethod, SshTunnelOptions } from "../../data/profiles";
import { Field } from "../../kit/Field";
import { Input } from "../../kit/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { FilePicker } from "../FilePicker";
import { sshTunnelDefaults } from "../profileDefaults";
import { SecretHelp, savedSecretPlaceholder, secretValue, useEncryptedFileBackend } from "../SecretHelp";
import { SwitchRow } from "../SwitchRow";
import type { SectionProps } from "./sectionProps";

const authMethods: readonly { value: SshAuthMethod; label: string }[] = [
  { value: "password", label: "Password" },
  { value: "private_key", label: "Private key" },
  { value: "agent", label: "SSH agent (not yet supported)" },
];

export function SshSection({ input, update, editing }: SectionProps) {
  const encrypted = useEncryptedFileBackend();
  const tunnel = input.sshTunnel ?? sshTunnelDefaults();
  const off = !tunnel.enabled;
  const set = (change: Partial<SshTunnelOptions>) => update("sshTunnel", { ...tunnel, ...change });
  return (
    <div className="flex flex-col gap-4">
      <SwitchRow
        label="Connect through an SSH tunnel"
        description="For servers only reachable from a bastion host."
        checked={tunnel.enabled}
        onCheckedChange={(enabled) => update("sshTunnel", enabled ? { ...tunnel, enabled: true } : null)}
      />
      <div className="grid grid-cols-[1fr_120px] gap-3">
        <Field label="SSH host" htmlFor="ssh-host">
          <Input
            id="ssh-host"
            value={tunnel.host}
            placeholder="bastion.example.com"
            disabled={off}
            spellCheck={false}
            onChange={(event) => set({ host: event.target.value })}
          />
        </Field>
        <Field label="Port" htmlFor="ssh-port">
          <Input id="ssh-port" type="number" value={tunnel.port} disabled={off} onChange={(event) => set({ port: Number(event.target.value) })} />
        </Field>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <Field label="Username" htmlFor="ssh-user">
          <Input id="ssh-user" value={tunnel.username} disabled={off} spellCheck={false} onChange={(event) => set({ username: event.target.value })} />
        </Field>
        <Field label="Authenticate with" htmlFor="ssh-auth">
          <Select value={tunnel.authMethod} disabled={off} onValueChange={(authMethod) => set({ authMethod: authMethod as SshAuthMethod })}>
            <SelectTrigger id="ssh-auth" className="w-full">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {authMethods.map((method) => (
                <SelectItem key={method.value} value={method.value}>
                  {method.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
      </div>
      {tunnel.authMethod === "password" ? (
        <Field label="SSH password" htmlFor="ssh-password" help={<SecretHelp />}>
          <Input
            id="ssh-password"
            type="password"
            value={input.sshPassword ?? ""}
            placeholder={editing?.sshTunnel ? savedSecretPlaceholder : undefined}
            disabled={off}
            onChange={(event) => update("sshPassword", secretValue(event.target.value))}
          />
        </Field>
      ) : null}
      {tunnel.authMethod === "private_key" ? (
        <>
          <Field
            label="Private key"
            htmlFor="ssh-key"
            help={
              <>
                <Lock aria-hidden="true" />
                {encrypted ? "Passphrases are saved encrypted." : "Passphrases go to the system keychain."}
              </>
            }
          >
            <FilePicker
              id="ssh-key"
              value={tunnel.privateKeyPath}
              placeholder="e.g. ~/.ssh/id_ed25519"
              disabled={off}
              onChange={(privateKeyPath) => set({ privateKeyPath })}
            />
          </Field>
          <Field label="Key passphrase" htmlFor="ssh-passphrase">
            <Input
              id="ssh-passphrase"
              type="password"
              value={input.sshKeyPassphrase ?? ""}
              placeholder={editing?.sshTunnel?.privateKeyHasPassphrase ? savedSecretPlaceholder : "Only if the key is encrypted"}
              disabled={off}
              onChange={(event) => update("sshKeyPassphrase", secretValue(event.target.value))}
            />
          </Field>
        </>
      ) : null}
    </div>
  );
}
