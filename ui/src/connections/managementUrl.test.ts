import { describe, expect, it } from "vitest";
import {
  looksLikeUrl,
  managementHost,
  noHostError,
  rawAtError,
  rawSeparatorError,
  readManagementUrl,
  sourceRefusal,
  tlsActive,
  urlFormatError,
  userFromUrl,
} from "./managementUrl";
import { tlsDefaults } from "./profileDefaults";

const uri = (text: string) => ({ kind: "uri" as const, uri: text });

describe("readManagementUrl", () => {
  it.each([
    ["", null],
    ["   ", null],
    [
      "https://rabbit.internal:15671",
      { facts: [
        { label: "host", value: "rabbit.internal" },
        { label: "port", value: "15671" },
        { label: "TLS", value: "yes" },
        { label: "API", value: "/api" },
      ] },
    ],
    [
      " HTTP://Rabbit/mgmt//?x=1 ",
      { facts: [
        { label: "host", value: "Rabbit" },
        { label: "port", value: "80", words: "(the scheme's default)" },
        { label: "TLS", value: "no" },
        { label: "API", value: "/mgmt/api" },
      ] },
    ],
    [
      "https://ops%40eu:s3cret@[::1]:15671/",
      { facts: [
        { label: "host", value: "[::1]" },
        { label: "port", value: "15671" },
        { label: "TLS", value: "yes" },
        { label: "API", value: "/api" },
        { label: "user", value: "ops@eu" },
        { label: "password", value: null, words: "moves to the keychain" },
      ] },
    ],
    [
      "https://:only-a-password@host",
      { facts: [
        { label: "host", value: "host" },
        { label: "port", value: "443", words: "(the scheme's default)" },
        { label: "TLS", value: "yes" },
        { label: "API", value: "/api" },
        { label: "password", value: null, words: "moves to the keychain" },
      ] },
    ],
    // A malformed escape is shown as written.
    [
      "http://bad%zzuser@h%2:1",
      { facts: [
        { label: "host", value: "h%2" },
        { label: "port", value: "1" },
        { label: "TLS", value: "no" },
        { label: "API", value: "/api" },
        { label: "user", value: "bad%zzuser" },
      ] },
    ],
    ["rabbit:15672", { error: urlFormatError }],
    ["ftp://rabbit", { error: urlFormatError }],
    ["http://:15672", { error: noHostError }],
    ["http://host:port", { error: noHostError }],
    ["http://a:b:c", { error: noHostError }],
    // Two "@" before the host: the native side would split the user off at the first one.
    ["https://admin:p@ss@rabbit:15671", { error: rawAtError }],
    ["https://us@er@rabbit", { error: rawAtError }],
    // A raw "/" or "?" in a password: the native side would find no user part and keep it in the URL.
    ["https://admin:p/ss@rabbit:15671", { error: rawSeparatorError }],
    ["https://admin:12/ss@rabbit", { error: rawSeparatorError }],
    ["http://admin:p?ss@rabbit", { error: rawSeparatorError }],
  ])("reads %j", (text, expected) => {
    expect(readManagementUrl(text)).toEqual(expected);
  });

  it("tells the user how to write an @ in a user name or password", () => {
    expect(rawAtError).toBe('Write an "@" in the user name or password as %40.');
    expect(rawSeparatorError).toBe('Write a "/" or "?" in the user name or password as %2F or %3F.');
  });
});

describe("userFromUrl", () => {
  it.each([
    ["https://admin:secret@rabbit:15671", "admin"],
    ["  http://ops%40eu@rabbit", "ops@eu"],
    // The fill takes the text before the first "@".
    ["https://us@er@rabbit", "us"],
    ["https://:secret@rabbit", null],
    ["https://rabbit/path@x", null],
    ["https://rabbit?q=a@b", null],
    ["rabbit@host", null],
    ["https://rabbit", null],
  ])("%j names %j", (text, user) => {
    expect(userFromUrl(text)).toBe(user);
  });
});

describe("managementHost, tlsActive and looksLikeUrl", () => {
  it.each([
    [uri("https://admin@rabbit.eu:15671/x"), "rabbit.eu"],
    [uri(" http://[fe80::1]:15672"), "[fe80::1]"],
    [uri("http://a/b@c"), "a"],
    [uri("rabbit.eu"), ""],
    [{ kind: "manual" as const, host: "broker", port: 15672 }, "broker"],
  ])("the host of %j is %j", (source, host) => {
    expect(managementHost({ source })).toBe(host);
  });

  it.each([
    [uri(" HTTPS://x"), false, true],
    [uri("http://x"), true, false],
    [{ kind: "manual" as const, host: "x", port: 1 }, true, true],
    [{ kind: "manual" as const, host: "x", port: 1 }, false, false],
  ])("%j with https switched %s is TLS: %s", (source, enabled, active) => {
    expect(tlsActive({ source, tls: { ...tlsDefaults(), enabled } })).toBe(active);
  });

  it.each([
    ["https://x", true],
    ["  Http://x", true],
    ["httpx://x", false],
    ["localhost", false],
  ])("%j looks like a URL: %s", (text, answer) => {
    expect(looksLikeUrl(text)).toBe(answer);
  });
});

describe("sourceRefusal", () => {
  it.each([
    [uri("https://a:p@ss@rabbit"), rawAtError],
    [uri("https://a:p%40ss@rabbit"), null],
    [uri("https://a:12/ss@rabbit"), rawSeparatorError],
    [uri("https://a:p%2Fss@rabbit/api/"), null],
    // Only the native side's ends of the user part count: a "#" in a password is taken out as it is.
    [uri("https://a:p#ss@rabbit"), null],
    // Other unreadable URLs are shown under the field but don't stop a save.
    [uri("rabbit"), null],
    [uri(""), null],
    [{ kind: "manual" as const, host: "a@b@c", port: 1 }, null],
  ])("%j is refused with %j", (source, refusal) => {
    expect(sourceRefusal(source)).toBe(refusal);
  });
});
