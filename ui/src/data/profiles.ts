// Connection profiles as they cross the bridge: the saved profile, the input the connection form
// sends, and the short list entry. Keys are the native records' camelCase names.

export type Environment = "production" | "staging" | "development" | "test";

export type AuthKind = "password" | "oauth2" | "x509";

export type SshAuthMethod = "password" | "private_key" | "agent";

/** Where the management API is: a base URL, or a host and port whose scheme follows `tls.enabled`. */
export type ConnectionSource = { kind: "uri"; uri: string } | { kind: "manual"; host: string; port: number };

export interface OAuth2Options {
  issuer: string;
  clientId: string;
  scope: string | null;
  /** A client secret is stored for the profile. */
  hasSecret: boolean;
}

export interface TlsOptions {
  enabled: boolean;
  caFile: string | null;
  certFile: string | null;
  keyFile: string | null;
  allowInvalidCertificates: boolean;
}

export interface AmqpOptions {
  enabled: boolean;
  /** The management host when null. */
  host: string | null;
  port: number;
  tls: boolean;
}

export interface SshTunnelOptions {
  enabled: boolean;
  host: string;
  port: number;
  username: string;
  authMethod: SshAuthMethod;
  privateKeyPath: string | null;
  /** A passphrase for the key is stored for the profile. */
  privateKeyHasPassphrase: boolean;
}

export interface ConnectionAdvancedOptions {
  requestTimeoutMs: number | null;
  refreshIntervalMs: number | null;
  readOnly: boolean;
  typedConfirmation: boolean;
  showSystemObjects: boolean;
}

/** A saved profile. Secrets never stand in it; the `has…` flags say which are stored. */
export interface ConnectionProfile {
  id: string;
  name: string;
  color: string | null;
  environment: Environment;
  source: ConnectionSource;
  auth: AuthKind;
  oauth2: OAuth2Options;
  username: string | null;
  hasPassword: boolean;
  tls: TlsOptions;
  amqp: AmqpOptions;
  sshTunnel: SshTunnelOptions | null;
  advanced: ConnectionAdvancedOptions;
  /** Decimal Unix seconds. */
  createdAt: string;
  updatedAt: string;
}

/**
 * A profile as the interface sends it to be saved or tested, with the secrets the user typed. The
 * optional keys are those the native reader fills in when they are left out; a null secret keeps the
 * saved one.
 */
export interface ConnectionProfileInput {
  /** None, null or empty makes a new profile. */
  id?: string | null;
  name: string;
  color?: string | null;
  environment?: Environment;
  source: ConnectionSource;
  auth?: AuthKind;
  oauth2?: OAuth2Options;
  oauth2ClientSecret?: string | null;
  username?: string | null;
  password?: string | null;
  tls?: TlsOptions;
  amqp?: AmqpOptions;
  sshTunnel?: SshTunnelOptions | null;
  sshPassword?: string | null;
  sshKeyPassphrase?: string | null;
  advanced?: ConnectionAdvancedOptions;
}

/** One entry of the profile list. */
export interface ConnectionSummary {
  id: string;
  name: string;
  color: string | null;
  environment: Environment;
  /** The management address, with any user information masked. */
  summary: string;
  readOnly: boolean;
  /** The stored flag, or true for a production profile. */
  typedConfirmation: boolean;
}

/** Where secrets are kept: the system's credential store, or the encrypted file with its warning. */
export interface SecretBackendInfo {
  backend: "keyring" | "encrypted_file";
  warning: string | null;
}
