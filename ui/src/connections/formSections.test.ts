import { describe, expect, it } from "vitest";
import { canSave, canTest, formSections, sectionBadges } from "./formSections";
import { advancedDefaults, profileInputDefaults, sshTunnelDefaults, type ProfileFormInput } from "./profileDefaults";

function input(change: Partial<ProfileFormInput> = {}): ProfileFormInput {
  return { ...profileInputDefaults(), name: "Local", ...change };
}

describe("formSections", () => {
  it("lists the six sections in order", () => {
    expect(formSections.map((section) => section.label)).toEqual(["General", "TLS", "AMQP", "SSH tunnel", "Safety", "Advanced"]);
  });
});

describe("sectionBadges", () => {
  it("shows the defaults of a new connection", () => {
    expect(sectionBadges(input())).toEqual({ tls: "off", amqp: "on", ssh: "off", safety: "standard" });
  });

  it.each<[string, Partial<ProfileFormInput>, Partial<Record<string, string>>]>([
    ["https URL", { source: { kind: "uri", uri: "HTTPS://x" } }, { tls: "on" }],
    ["http URL with the https switch left on", { source: { kind: "uri", uri: "http://x" }, tls: { ...input().tls, enabled: true } }, { tls: "off" }],
    ["manual source with https", { tls: { ...input().tls, enabled: true } }, { tls: "on" }],
    ["AMQP off", { amqp: { enabled: false, host: null, port: 5672, tls: true } }, { amqp: "off" }],
    ["amqps", { amqp: { enabled: true, host: null, port: 5671, tls: true } }, { amqp: "amqps" }],
    ["a tunnel switched on", { sshTunnel: { ...sshTunnelDefaults(), enabled: true } }, { ssh: "on" }],
    ["a tunnel kept but off", { sshTunnel: sshTunnelDefaults() }, { ssh: "off" }],
    ["production", { environment: "production" }, { safety: "strict" }],
    ["typed confirmation", { advanced: { ...advancedDefaults(), typedConfirmation: true } }, { safety: "strict" }],
    ["read-only in production", { environment: "production", advanced: { ...advancedDefaults(), readOnly: true } }, { safety: "read-only" }],
    ["one duration", { advanced: { ...advancedDefaults(), requestTimeoutMs: 0 } }, { advanced: "1 set" }],
    [
      "both durations and system objects",
      { advanced: { ...advancedDefaults(), requestTimeoutMs: 1, refreshIntervalMs: 2, showSystemObjects: true } },
      { advanced: "3 set" },
    ],
  ])("%s", (_, change, expected) => {
    expect(sectionBadges(input(change))).toMatchObject(expected);
  });
});

describe("canTest and canSave", () => {
  it.each<[string, Partial<ProfileFormInput>, boolean, boolean, boolean]>([
    ["a named connection", {}, false, true, true],
    ["no name", { name: "" }, false, true, false],
    ["a blank name", { name: " " }, false, true, true],
    ["while the store is busy", {}, true, false, false],
    ["a raw @ in the URL's password", { source: { kind: "uri", uri: "https://a:p@ss@h" } }, false, false, false],
    ["an @ written as %40", { source: { kind: "uri", uri: "https://a:p%40ss@h" } }, false, true, true],
    ["a URL without a host", { source: { kind: "uri", uri: "http://:1" } }, false, true, true],
  ])("%s", (_, change, loading, testable, savable) => {
    expect(canTest(input(change), loading)).toBe(testable);
    expect(canSave(input(change), loading)).toBe(savable);
  });
});
