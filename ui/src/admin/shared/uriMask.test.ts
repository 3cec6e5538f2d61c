import { describe, expect, it } from "vitest";
import { maskUriPassword, maskUriPasswordsIn, maskUris } from "./uriMask";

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

describe("maskUriPasswordsIn", () => {
  it.each<[string, string]>([
    ['Validation failed\n\n"amqp://bob:s3cret@localhost:notaport" not a valid URI: {malformed_uri, "amqp://bob:s3cret@localhost:notaport"}',
      'Validation failed\n\n"amqp://bob:***@localhost:notaport" not a valid URI: {malformed_uri, "amqp://bob:***@localhost:notaport"}'],
    ["<<\"amqps://u:p@h:5671/v\">> and amqp://x:y@z/a?b=c#d", "<<\"amqps://u:***@h:5671/v\">> and amqp://x:***@z/a?b=c#d"],
    ["amqp://user@host and amqp:// stay", "amqp://user@host and amqp:// stay"],
    ["no URI here: user:pw@host", "no URI here: user:pw@host"],
  ])("masks %j", (text, masked) => {
    expect(maskUriPasswordsIn(text)).toBe(masked);
  });

  it("masks a typed URI whole wherever it appears, even one with blanks that no pattern could bound", () => {
    const typed = "amqp://bob:s3 cr@t@local host";
    expect(maskUriPasswordsIn(`"${typed}" not a valid URI`, [typed, "amqp://"])).toBe('"amqp://bob:***@local host" not a valid URI');
  });
});
