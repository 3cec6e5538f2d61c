import { describe, expect, it } from "vitest";
import {
  byteRate,
  channelConnectionName,
  channelMode,
  channelStateTone,
  clientLibrary,
  clientName,
  closeConfirmation,
  closedText,
  connectionStateTone,
  isBlocked,
} from "./clientRows";

describe("clientName", () => {
  const name = "127.0.0.1:5000 -> 127.0.0.1:5672";
  it.each([
    [{ name, user_provided_name: "billing" }, "billing"],
    [{ name, user_provided_name: "billing", client_properties: { connection_name: "other" } }, "billing"],
    [{ name, client_properties: { connection_name: "orders-app" } }, "orders-app"],
    [{ name, user_provided_name: "", client_properties: { connection_name: "orders-app" } }, "orders-app"],
    [{ name, user_provided_name: "  ", client_properties: { connection_name: "" } }, name],
    [{ name, client_properties: { connection_name: 7 } }, name],
    [{ name }, name],
  ])("of %j is %j", (connection, expected) => {
    expect(clientName(connection)).toBe(expected);
  });
});

describe("channelConnectionName", () => {
  it.each([
    [{ name: "a -> b (3)", connection_details: { name: "a -> b" } }, "a -> b"],
    [{ name: "a -> b (12)" }, "a -> b"],
    [{ name: "a -> b (12)", connection_details: { name: "" } }, "a -> b"],
    [{ name: "[::1]:5000 -> [::1]:5672 (1)" }, "[::1]:5000 -> [::1]:5672"],
    [{ name: "odd name" }, "odd name"],
    [{ name: "a (b) (2)" }, "a (b)"],
  ])("of %j is %j", (channel, expected) => {
    expect(channelConnectionName(channel)).toBe(expected);
  });
});

describe("state tones", () => {
  it.each([
    ["running", "ok", "ok"],
    ["blocked", "warn", "idle"],
    ["blocking", "warn", "idle"],
    ["flow", "warn", "warn"],
    ["closing", "idle", "idle"],
    [undefined, "idle", "idle"],
  ] as const)("%s is %s for a connection and %s for a channel", (state, connection, channel) => {
    expect(connectionStateTone(state)).toBe(connection);
    expect(channelStateTone(state)).toBe(channel);
  });

  it.each([
    ["blocked", true],
    ["blocking", true],
    ["flow", false],
    ["running", false],
  ])("%s is blocked: %s", (state, blocked) => {
    expect(isBlocked({ state })).toBe(blocked);
  });
});

describe("channelMode", () => {
  it.each([
    [{}, ""],
    [{ confirm: true }, "C"],
    [{ transactional: true }, "T"],
    [{ confirm: true, transactional: true }, "CT"],
    [{ confirm: false, transactional: false }, ""],
  ])("%j is %j", (channel, mode) => {
    expect(channelMode(channel)).toBe(mode);
  });
});

describe("byteRate", () => {
  it.each([
    [undefined, null],
    [0, null],
    [-3, null],
    [Number.NaN, null],
    [512, "512 B/s"],
    [1536, "1.5 KiB/s"],
    [3 * 1024 * 1024, "3.0 MiB/s"],
    [2.4 * 1024 ** 4, "2.4 TiB/s"],
  ])("%s is %j", (rate, text) => {
    expect(byteRate(rate)).toBe(text);
  });
});

describe("clientLibrary", () => {
  it.each([
    [{ product: "RabbitMQ", version: "0.11.0" }, "RabbitMQ 0.11.0"],
    [{ product: "pika" }, "pika"],
    [{ version: "5.1" }, "5.1"],
    [{}, null],
    [undefined, null],
  ])("%j is %j", (properties, text) => {
    expect(clientLibrary(properties)).toBe(text);
  });
});

describe("closing connections", () => {
  const one = { name: "10.0.0.1:4000 -> 10.0.0.2:5672", user_provided_name: "billing" };
  it("asks for one connection's client name", () => {
    expect(closeConfirmation([one])).toEqual({
      title: "Close connection",
      message:
        "This closes billing (10.0.0.1:4000 -> 10.0.0.2:5672). Its channels and consumers go with it; well-behaved clients reconnect.",
      confirmLabel: "Close connection",
      guard: "billing",
    });
  });

  it("guards a connection named blank by its address, never by an empty text", () => {
    expect(closeConfirmation([{ ...one, user_provided_name: "" }]).guard).toBe(one.name);
  });

  it("asks for the connection's own name when several close", () => {
    expect(closeConfirmation([one, { name: "x" }, { name: "y" }])).toEqual({
      title: "Close 3 connections",
      message: "This closes 3 connections. Their channels and consumers go with them; well-behaved clients reconnect.",
      confirmLabel: "Close connection",
    });
  });

  it.each([
    [1, "Connection closed"],
    [2, "2 connections closed"],
    [12, "12 connections closed"],
  ])("%i closed reads %j", (count, text) => {
    expect(closedText(count)).toBe(text);
  });
});
