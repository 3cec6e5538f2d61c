import { describe, expect, it } from "vitest";
import {
  argumentsText,
  bindingKey,
  exchangeRefreshKeys,
  exchangeSubView,
  exchangeViewName,
  isSystemExchangeName,
  suggestedRoutingKey,
  unbindConfirmation,
  unbindPath,
} from "./exchangeBindings";

describe("exchangeSubView", () => {
  it.each([
    ["bindings", "bindings"],
    ["publish", "publish"],
    ["overview", "overview"],
    ["messages", "overview"],
    [null, "overview"],
  ])("%j shows %s", (view, shown) => {
    expect(exchangeSubView(view)).toBe(shown);
  });
});

it.each([
  ["", "(default)", true],
  ["amq.topic", "amq.topic", true],
  ["orders", "orders", false],
])("the exchange %j is named %j, system: %s", (name, shown, system) => {
  expect(exchangeViewName(name)).toBe(shown);
  expect(isSystemExchangeName(name)).toBe(system);
});

describe("suggestedRoutingKey", () => {
  it.each([
    ["topic", ["orders.*.created"], "orders.test.created"],
    ["topic", ["#"], "test"],
    ["topic", ["a.#.*", "b"], "a.test.test"],
    ["direct", ["a.*"], "a.*"],
    ["fanout", [""], ""],
    ["topic", [], ""],
    [undefined, ["x#"], "x#"],
  ])("a %s exchange bound with %j suggests %j", (type, keys, key) => {
    expect(suggestedRoutingKey(type, keys.map((routing_key) => ({ routing_key })))).toBe(key);
  });
});

describe("unbindPath", () => {
  const binding = { vhost: "/", source: "orders", destination_type: "queue", destination: "eu" };
  // The properties keys as the broker 3.10.8 lists them for each routing key.
  it.each([
    ["#", "%23", "bindings/%2F/e/orders/q/eu/%2523"],
    ["a b", "a+b", "bindings/%2F/e/orders/q/eu/a%2Bb"],
    ["a+b", "a%2Bb", "bindings/%2F/e/orders/q/eu/a%252Bb"],
    ["a%b", "a%25b", "bindings/%2F/e/orders/q/eu/a%2525b"],
    ["a~b", "a%7Eb", "bindings/%2F/e/orders/q/eu/a%257Eb"],
    ["a/b", "a%2Fb", "bindings/%2F/e/orders/q/eu/a%252Fb"],
    ["", "~", "bindings/%2F/e/orders/q/eu/~"],
    ["k w, with arguments", "k+w~9nmLZQ", "bindings/%2F/e/orders/q/eu/k%2Bw~9nmLZQ"],
  ])("for routing key %j sends the properties key %j encoded once", (_key, propertiesKey, path) => {
    expect(unbindPath({ ...binding, properties_key: propertiesKey })).toBe(path);
  });

  it("addresses an exchange destination with e", () => {
    expect(unbindPath({ ...binding, destination_type: "exchange", properties_key: "~" })).toBe("bindings/%2F/e/orders/e/eu/~");
  });
});

describe("unbindConfirmation", () => {
  it.each([
    [{ source: "orders", destination_type: "queue", destination: "eu", routing_key: "a+b" }, "Unbind orders from queue eu (routing key a+b)? Messages stop flowing through it."],
    [{ source: "", destination_type: "queue", destination: "eu", routing_key: "" }, "Unbind (default) from queue eu? Messages stop flowing through it."],
    [{ source: "x", destination_type: "exchange", destination: "y", routing_key: "#" }, "Unbind x from exchange y (routing key #)? Messages stop flowing through it."],
  ])("%j asks %j", (binding, message) => {
    expect(unbindConfirmation(binding)).toEqual({ title: "Remove binding", message, confirmLabel: "Unbind" });
  });
});

it.each([
  [{ "x-match": "any", region: "eu" }, '{"x-match":"any","region":"eu"}'],
  [{}, null],
  [undefined, null],
])("arguments %j read %j", (args, text) => {
  expect(argumentsText(args)).toBe(text);
});

it("keys a binding by all four parts", () => {
  const binding = { source: "a", destination_type: "queue", destination: "b", properties_key: "~" };
  expect(bindingKey(binding)).toBe("a\u0000queue\u0000b\u0000~");
  expect(bindingKey({ ...binding, properties_key: "k" })).not.toBe(bindingKey(binding));
});

it("refreshes the exchange, the lists, the publish routing and the topology", () => {
  expect(exchangeRefreshKeys("c1", "/", "orders")).toEqual(["c1:exchange:/:orders", "c1:exchanges", "c1:publish-routing", "c1:topology"]);
});
