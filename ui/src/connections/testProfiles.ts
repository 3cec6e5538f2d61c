// Saved profiles for the connection feature's tests.
import type { ConnectionProfile } from "../data/profiles";

/** A saved profile with every secret flag set; `change` overrides fields. */
export function savedProfile(change: Partial<ConnectionProfile> = {}): ConnectionProfile {
  return {
    id: "0f1c6a52-5d0e-4b8e-9f59-3c1d2e4a7b10",
    name: "Orders EU",
    color: "#D6453D",
    environment: "production",
    source: { kind: "uri", uri: "https://orders.eu:15671" },
    auth: "oauth2",
    oauth2: { issuer: "https://login.example/realms/ops", clientId: "velmora", scope: "rabbitmq.tag:monitoring", hasSecret: true },
    username: "ops",
    hasPassword: true,
    tls: { enabled: false, caFile: "/etc/ca.pem", certFile: null, keyFile: null, allowInvalidCertificates: false },
    amqp: { enabled: true, host: null, port: 5671, tls: true },
    sshTunnel: {
      enabled: true,
      host: "bastion.eu",
      port: 2222,
      username: "jump",
      authMethod: "private_key",
      privateKeyPath: "/home/ops/.ssh/id_ed25519",
      privateKeyHasPassphrase: true,
    },
    advanced: { requestTimeoutMs: 30000, refreshIntervalMs: null, readOnly: false, typedConfirmation: true, showSystemObjects: false },
    createdAt: "1700000000",
    updatedAt: "1700000100",
    ...change,
  };
}
