import { describe, expect, it } from "vitest";
import type { ConnectionProfile } from "../data/profiles";
import { duplicateInput, initialFormInput, newConnectionColor } from "./formStart";
import { profileInputDefaults, profileToInput, sshTunnelDefaults } from "./profileDefaults";
import { savedProfile } from "./testProfiles";

describe("profileInputDefaults", () => {
  it("fills every key of the input", () => {
    expect(profileInputDefaults()).toEqual({
      id: null,
      name: "",
      color: null,
      environment: "development",
      source: { kind: "manual", host: "localhost", port: 15672 },
      auth: "password",
      oauth2: { issuer: "", clientId: "", scope: null, hasSecret: false },
      oauth2ClientSecret: null,
      username: "guest",
      password: null,
      tls: { enabled: false, caFile: null, certFile: null, keyFile: null, allowInvalidCertificates: false },
      amqp: { enabled: true, host: null, port: 5672, tls: false },
      sshTunnel: null,
      sshPassword: null,
      sshKeyPassphrase: null,
      advanced: { requestTimeoutMs: null, refreshIntervalMs: null, readOnly: false, typedConfirmation: false, showSystemObjects: false },
    });
  });

  it("returns fresh objects each time", () => {
    const first = profileInputDefaults();
    first.tls.enabled = true;
    first.advanced.readOnly = true;
    expect(profileInputDefaults().tls.enabled).toBe(false);
    expect(profileInputDefaults().advanced.readOnly).toBe(false);
    expect(sshTunnelDefaults()).not.toBe(sshTunnelDefaults());
  });
});

describe("profileToInput", () => {
  it("keeps the settings and flags, drops the times and secrets", () => {
    const profile = savedProfile();
    expect(profileToInput(profile)).toEqual({
      id: profile.id,
      name: profile.name,
      color: profile.color,
      environment: "production",
      source: profile.source,
      auth: "oauth2",
      oauth2: profile.oauth2,
      oauth2ClientSecret: null,
      username: "ops",
      password: null,
      tls: profile.tls,
      amqp: profile.amqp,
      sshTunnel: profile.sshTunnel,
      sshPassword: null,
      sshKeyPassphrase: null,
      advanced: profile.advanced,
    });
  });

  it("fills what an older profile file left out with the defaults", () => {
    const sparse = {
      ...savedProfile(),
      color: undefined,
      environment: undefined,
      auth: undefined,
      username: undefined,
      oauth2: { issuer: "https://i", clientId: "c" },
      amqp: { enabled: false, port: 5673 },
      advanced: { readOnly: true },
    } as unknown as ConnectionProfile;
    const input = profileToInput(sparse);
    expect(input).toMatchObject({ color: null, environment: "development", auth: "password", username: null });
    expect(input.oauth2).toEqual({ issuer: "https://i", clientId: "c", scope: null, hasSecret: false });
    expect(input.amqp).toEqual({ enabled: false, host: null, port: 5673, tls: false });
    expect(input.advanced).toEqual({ requestTimeoutMs: null, refreshIntervalMs: null, readOnly: true, typedConfirmation: false, showSystemObjects: false });
  });

  it("doesn't share the profile's records", () => {
    const profile = savedProfile();
    const input = profileToInput(profile);
    input.tls.caFile = null;
    input.sshTunnel!.host = "other";
    expect(profile.tls.caFile).toBe("/etc/ca.pem");
    expect(profile.sshTunnel!.host).toBe("bastion.eu");
  });
});

describe("initialFormInput", () => {
  it("starts a new connection with the teal colour and an empty URL", () => {
    expect(initialFormInput()).toEqual({ ...profileInputDefaults(), color: newConnectionColor, source: { kind: "uri", uri: "" } });
    expect(newConnectionColor).toBe("#1E9AA6");
  });

  it("edits the saved profile as it is", () => {
    const profile = savedProfile();
    expect(initialFormInput(profile)).toEqual(profileToInput(profile));
  });

  it("copies a profile under a new name without an id, secrets or the flags of secrets it doesn't carry", () => {
    const profile = savedProfile();
    const copy = initialFormInput(undefined, profile);
    expect(copy).toEqual({
      ...profileToInput(profile),
      id: null,
      name: "Orders EU copy",
      oauth2: { ...profile.oauth2, hasSecret: false },
      sshTunnel: { ...profile.sshTunnel!, privateKeyHasPassphrase: false },
    });
    expect(copy.password).toBeNull();
    expect(copy.oauth2ClientSecret).toBeNull();
    expect(copy.sshKeyPassphrase).toBeNull();
  });

  it("copies a profile without a tunnel", () => {
    expect(duplicateInput(savedProfile({ sshTunnel: null })).sshTunnel).toBeNull();
  });
});
