import { describe, expect, it } from "vitest";
import { maskUriPassword, maskUris } from "./uriMask";

describe("maskUriPassword", () => {
  it.each<[string, string]>([
    ["amqp://user:secret@host:5672/vhost", "amqp://user:***@host:5672/vhost"],
    ["AMQPS://user:secret@host", "AMQPS://user:***@host"],
    ["amqp+ssl://u:p@h?x=1", "amqp+ssl://u:***@h?x=1"],
    ["amqp://user@host", "amqp://user@host"],
    ["amqp://host:5672", "amqp://host:5672"],
    ["amqp://", "amqp://"],
    ["not a uri user:pw@host", "not a uri user:pw@host"],
    ["amqp://u:@h", "amqp://u:***@h"],
    // The user-info ends at the authority's last "@": nothing of such a password stays readable.
    ["amqp://u:p@ss@host/v", "amqp://u:***@host/v"],
    // An "@" after the authority is not part of the user-info.
    ["amqp://host/v?q=a:b@c", "amqp://host/v?q=a:b@c"],
  ])("masks %j", (uri, masked) => {
    expect(maskUriPassword(uri)).toBe(masked);
  });
});

describe("maskUris", () => {
  it("masks strings under keys ending in uri, in lists and nested objects, and nothing else", () => {
    const value = {
      name: "amqp://u:name@h",
      "src-uri": ["amqp://u:one@a", "amqp://u:two@b", 3],
      value: { "dest-URI": "amqp://u:three@c", count: 2, uriCount: "amqp://u:keep@d" },
      flag: true,
      none: null,
    };
    expect(maskUris(value)).toEqual({
      name: "amqp://u:name@h",
      "src-uri": ["amqp://u:***@a", "amqp://u:***@b", 3],
      value: { "dest-URI": "amqp://u:***@c", count: 2, uriCount: "amqp://u:keep@d" },
      flag: true,
      none: null,
    });
    expect(value["src-uri"][0]).toBe("amqp://u:one@a");
  });

  it.each<[unknown, string, unknown]>([
    ["amqp://u:p@h", "uri", "amqp://u:***@h"],
    ["amqp://u:p@h", "", "amqp://u:p@h"],
    [5, "uri", 5],
  ])("masks %j under %j", (value, key, masked) => {
    expect(maskUris(value, key)).toEqual(masked);
  });
});
