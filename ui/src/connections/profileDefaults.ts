// The form's input with every key filled in: fresh defaults, and a saved profile turned back into an
// input. Each function returns new objects, so one form's edits never reach another's.
import type {
  AmqpOptions,
  ConnectionAdvancedOptions,
  ConnectionProfile,
  ConnectionProfileInput,
  OAuth2Options,
  SshTunnelOptions,
  TlsOptions,
} from "../data/profiles";

/** A `ConnectionProfileInput` with all sixteen keys present, as the form edits and sends it. */
export type ProfileFormInput = Required<ConnectionProfileInput>;

export function oauth2Defaults(): OAuth2Options {
  return { issuer: "", clientId: "", scope: null, hasSecret: false };
}

export function tlsDefaults(): TlsOptions {
  return { enabled: false, caFile: null, certFile: null, keyFile: null, allowInvalidCertificates: false };
}

export function amqpDefaults(): AmqpOptions {
  return { enabled: true, host: null, port: 5672, tls: false };
}

export function sshTunnelDefaults(): SshTunnelOptions {
  return {
    enabled: false,
    host: "",
    port: 22,
    username: "",
    authMethod: "password",
    privateKeyPath: null,
    privateKeyHasPassphrase: false,
  };
}

export function advancedDefaults(): ConnectionAdvancedOptions {
  return {
    requestTimeoutMs: null,
    refreshIntervalMs: null,
    readOnly: false,
    typedConfirmation: false,
    showSystemObjects: false,
  };
}

export function profileInputDefaults(): ProfileFormInput {
  return {
    id: null,
    name: "",
    color: null,
    environment: "development",
    source: { kind: "manual", host: "localhost", port: 15672 },
    auth: "password",
    oauth2: oauth2Defaults(),
    oauth2ClientSecret: null,
    username: "guest",
    password: null,
    tls: tlsDefaults(),
    amqp: amqpDefaults(),
    sshTunnel: null,
    sshPassword: null,
    sshKeyPassphrase: null,
    advanced: advancedDefaults(),
  };
}

/** A saved profile as an input: its settings over the defaults, and no secret. */
export function profileToInput(profile: ConnectionProfile): ProfileFormInput {
  return {
    id: profile.id,
    name: profile.name,
    color: profile.color ?? null,
    environment: profile.environment ?? "development",
    source: { ...profile.source },
    auth: profile.auth ?? "password",
    oauth2: { ...oauth2Defaults(), ...profile.oauth2 },
    oauth2ClientSecret: null,
    username: profile.username ?? null,
    password: null,
    tls: { ...tlsDefaults(), ...profile.tls },
    amqp: { ...amqpDefaults(), ...profile.amqp },
    sshTunnel: profile.sshTunnel ? { ...profile.sshTunnel } : null,
    sshPassword: null,
    sshKeyPassphrase: null,
    advanced: { ...advancedDefaults(), ...profile.advanced },
  };
}
