import { afterEach, describe, expect, it } from "vitest";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { backendRejectionText, cutText, errorDetail, installErrorForwarding, reportError, reportText } from "./errorReport";

function errorWithStack(name: string, message: string, stack: string | undefined) {
  const error = new Error(message);
  error.name = name;
  error.stack = stack;
  return error;
}

const circular: Record<string, unknown> = {};
circular.self = circular;

describe("errorDetail", () => {
  it.each([
    { case: "a stack without its heading", value: errorWithStack("TypeError", "x is undefined", "render@app:1:2"), text: "TypeError: x is undefined\nrender@app:1:2" },
    { case: "a stack that starts with its heading", value: errorWithStack("Error", "boom", "Error: boom\n    at f (a.js:1:1)"), text: "Error: boom\n    at f (a.js:1:1)" },
    { case: "a stack that starts with the name only", value: errorWithStack("Error", "boom", "Error\n    at f"), text: "Error: boom\nError\n    at f" },
    { case: "an error without a stack", value: errorWithStack("RangeError", "too far", undefined), text: "RangeError: too far\n" },
    { case: "a string", value: "queue not found", text: "queue not found" },
    { case: "an object", value: { code: 404, reason: "gone" }, text: '{"code":404,"reason":"gone"}' },
    { case: "a number", value: 42, text: "42" },
    { case: "null", value: null, text: "null" },
    { case: "undefined", value: undefined, text: "undefined" },
    { case: "a symbol", value: Symbol("s"), text: "Symbol(s)" },
    { case: "a circular object", value: circular, text: "[object Object]" },
    { case: "a big integer", value: 10n, text: "10" },
  ])("gives $case as its text", ({ value, text }) => {
    expect(errorDetail(value)).toBe(text);
  });
});

describe("cutText", () => {
  it.each([
    { case: "a short text", text: "abc", max: 5, cut: "abc" },
    { case: "a text of exactly the limit", text: "abcde", max: 5, cut: "abcde" },
    { case: "a longer text", text: "abcdefgh", max: 5, cut: "abcde" },
    { case: "a pair that ends at the limit", text: "abc😀xyz", max: 5, cut: "abc😀" },
    { case: "a pair across the limit", text: "abcd😀xyz", max: 5, cut: "abcd" },
    { case: "a lone low surrogate at the limit", text: "abcd\udc00xyz", max: 5, cut: "abcd\udc00" },
    { case: "accented letters", text: "ééééééé", max: 5, cut: "ééééé" },
  ])("cuts $case", ({ text, max, cut }) => {
    expect(cutText(text, max)).toBe(cut);
  });

  it("never leaves a lone surrogate in a long line of emoji", () => {
    const cut = cutText("😀".repeat(3000));
    expect(cut.length).toBe(4000);
    expect(cut.endsWith("😀")).toBe(true);
    expect(cutText("x" + "😀".repeat(3000)).length).toBe(3999);
  });
});

describe("reportText", () => {
  it("puts the component stack below the detail", () => {
    expect(reportText("View crash", "bad row", "\n    at Row\n    at Table")).toBe("View crash: bad row\n\n    at Row\n    at Table");
  });

  it("cuts the whole text, heading included, to 4000 characters", () => {
    const text = reportText("Render crash", errorWithStack("Error", "m".repeat(5000), ""));
    expect(text).toBe(`Render crash: Error: ${"m".repeat(4000 - "Render crash: Error: ".length)}`);
  });
});

describe("reportError", () => {
  it("writes one Error line through the shell's log command", () => {
    const native = fakeNativeBridge();
    reportError("View crash", "bad row", "\n    at Row");
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:log|log", { level: 5, message: "View crash: bad row\n\n    at Row" });
  });

  it.each([
    { case: "the shell refuses the line", fail: (native: ReturnType<typeof fakeNativeBridge>) => native.invoke.mockRejectedValue("not allowed") },
    { case: "the bridge throws", fail: (native: ReturnType<typeof fakeNativeBridge>) => native.invoke.mockImplementation(() => { throw new Error("gone"); }) },
  ])("stays silent when $case", async ({ fail }) => {
    fail(fakeNativeBridge());
    expect(() => reportError("Uncaught error", "x")).not.toThrow();
  });
});

describe("installErrorForwarding", () => {
  let remove: (() => void) | undefined;
  afterEach(() => remove?.());

  function rejection(reason: unknown) {
    const event = new Event("unhandledrejection") as PromiseRejectionEvent;
    Object.defineProperty(event, "reason", { value: reason });
    return event;
  }

  it.each([
    { case: "an error event with its error", event: () => new ErrorEvent("error", { error: errorWithStack("Error", "boom", "Error: boom"), message: "ignored" }), message: "Uncaught error: Error: boom" },
    { case: "an error event without an error object", event: () => new ErrorEvent("error", { message: "Script error." }), message: "Uncaught error: Script error." },
    { case: "a rejection with an object", event: () => rejection({ status: 500 }), message: 'Unhandled promise rejection: {"status":500}' },
    { case: "a rejection with an error", event: () => rejection(errorWithStack("TypeError", "no", "TypeError: no")), message: "Unhandled promise rejection: TypeError: no" },
    { case: "a rejection with a command's error text", event: () => rejection("not found: connection profile x"), message: `Unhandled promise rejection: ${backendRejectionText}` },
  ])("forwards $case", ({ event, message }) => {
    const native = fakeNativeBridge();
    remove = installErrorForwarding();
    window.dispatchEvent(event());
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:log|log", { level: 5, message });
  });

  it("forwards nothing once removed", () => {
    const native = fakeNativeBridge();
    installErrorForwarding()();
    window.dispatchEvent(rejection({}));
    expect(native.invoke).not.toHaveBeenCalled();
  });
});
