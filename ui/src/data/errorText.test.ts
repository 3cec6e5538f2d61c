import { expect, it } from "vitest";
import { errorText } from "./errorText";

class NamedError extends Error {}

it.each<[unknown, string]>([
  [new Error("Not connected"), "Not connected"],
  [new NamedError("api error: 404"), "api error: 404"],
  [new SyntaxError("Unexpected token < in JSON"), "Unexpected token < in JSON"],
  ["request error: connection refused", "request error: connection refused"],
  ["", ""],
  [{ status: 500, reason: "boom" }, '{"status":500,"reason":"boom"}'],
  [42, "42"],
  [null, "null"],
  [undefined, "undefined"],
])("shows %j as %j", (error, text) => {
  expect(errorText(error)).toBe(text);
});
