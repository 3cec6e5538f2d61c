import { describe, expect, it } from "vitest";
import { debug, error, info, log, LogLevel, trace, warn, type LogOptions } from "./log";
import { fakeNativeBridge } from "../test/fakeNativeBridge";

describe("log", () => {
  it.each([
    { write: trace, level: 1 },
    { write: debug, level: 2 },
    { write: info, level: 3 },
    { write: warn, level: 4 },
    { write: error, level: 5 },
  ])("$write.name writes at level $level", async ({ write, level }) => {
    const native = fakeNativeBridge();
    await write("queue list refreshed");
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:log|log", { level, message: "queue list refreshed" });
  });

  it("numbers the levels as the native log does", () => {
    expect(LogLevel).toEqual({ Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 });
  });

  it.each<{ options: LogOptions }>([
    { options: {} },
    { options: { location: "queues/QueueTable" } },
    { options: { location: "app", file: "src/App.tsx", line: 42, keyValues: { profile: "local", vhost: undefined } } },
  ])("sends the record with $options", async ({ options }) => {
    const native = fakeNativeBridge();
    await log(LogLevel.Warn, "slow answer", options);
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:log|log", { level: 4, message: "slow answer", ...options });
  });

  it("passes the options of the level shortcuts on", async () => {
    const native = fakeNativeBridge();
    await error("lost the connection", { location: "connections", line: 7 });
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:log|log", {
      level: 5,
      message: "lost the connection",
      location: "connections",
      line: 7,
    });
  });
});
