import { describe, expect, it } from "vitest";
import { shovelFormOf, shovelRequest, type ShovelForm } from "./shovelForm";

const blank = shovelFormOf(undefined);
const form = (change: Partial<ShovelForm> = {}): ShovelForm => ({
  ...blank,
  name: " move ",
  vhost: "/",
  src: { ...blank.src, queue: " sv-src " },
  dest: { ...blank.dest, queue: "sv-dest" },
  ...change,
});

describe("shovelFormOf", () => {
  it("starts a new shovel on this broker, queue to queue, prefetch 1000, on-confirm, never deleted", () => {
    expect(blank).toEqual({
      src: { uris: "amqp://", kind: "queue", queue: "", exchange: "", key: "" },
      dest: { uris: "amqp://", kind: "queue", queue: "", exchange: "", key: "" },
      prefetch: "1000",
      ackMode: "on-confirm",
      deleteAfter: "never",
      messages: "",
      forwardHeaders: false,
    });
  });

  it.each<[Record<string, unknown>, Partial<ReturnType<typeof shovelFormOf>>]>([
    [{ "src-delete-after": 50 }, { deleteAfter: "count", messages: "50" }],
    [{ "src-delete-after": "queue-length" }, { deleteAfter: "queue-length", messages: "" }],
    [{ "src-delete-after": "never" }, { deleteAfter: "never" }],
    [{ "src-prefetch-count": 10, "dest-add-forward-headers": true, "ack-mode": "no-ack" }, { prefetch: "10", forwardHeaders: true, ackMode: "no-ack" }],
  ])("reads %j", (stored, expected) => {
    expect(shovelFormOf(stored)).toMatchObject(expected);
  });

  it("reads stored ends: several URIs, an exchange with its key or the older routing key", () => {
    const start = shovelFormOf({
      "src-uri": ["amqp://u:p@a", "amqp://b"],
      "src-exchange": "in",
      "src-exchange-key": "k",
      "dest-uri": "amqp://",
      "dest-exchange": "out",
      "dest-routing-key": "rk",
    });
    expect(start.src).toEqual({ uris: "amqp://u:p@a\namqp://b", kind: "exchange", queue: "", exchange: "in", key: "k" });
    expect(start.dest).toMatchObject({ kind: "exchange", exchange: "out", key: "rk" });
  });
});

describe("shovelRequest", () => {
  it("stores the exact value of a queue-to-queue shovel on this broker", () => {
    expect(shovelRequest(form(), undefined)).toEqual({
      ok: true,
      name: "move",
      vhost: "/",
      path: "parameters/shovel/%2F/move",
      uris: ["amqp://", "amqp://"],
      value: {
        "src-protocol": "amqp091",
        "dest-protocol": "amqp091",
        "src-uri": "amqp://",
        "dest-uri": "amqp://",
        "src-queue": "sv-src",
        "dest-queue": "sv-dest",
        "src-prefetch-count": 1000,
        "ack-mode": "on-confirm",
        "src-delete-after": "never",
        "dest-add-forward-headers": false,
      },
    });
  });

  it("switching an exchange source with a key to a queue drops both, keeps other stored keys and protocols", () => {
    const stored = { "src-exchange": "in", "src-exchange-key": "k", "dest-queue": "old", "src-protocol": "amqp10", "reconnect-delay": 5 };
    const outcome = shovelRequest(form({ dest: { ...blank.dest, queue: "  " }, prefetch: " 10 ", deleteAfter: "count", messages: "50" }), stored);
    expect(outcome.ok && outcome.value).toEqual({
      "src-protocol": "amqp10",
      "reconnect-delay": 5,
      "dest-protocol": "amqp091",
      "src-uri": "amqp://",
      "dest-uri": "amqp://",
      "src-queue": "sv-src",
      "src-prefetch-count": 10,
      "ack-mode": "on-confirm",
      "src-delete-after": 50,
      "dest-add-forward-headers": false,
    });
  });

  it("stores exchanges with their keys, several URIs as a list, and queue-length", () => {
    const outcome = shovelRequest(
      form({
        src: { uris: "amqp://u:p@a\namqp://b", kind: "exchange", queue: "", exchange: "in", key: " k " },
        dest: { uris: "amqp://", kind: "exchange", queue: "", exchange: "out", key: "" },
        deleteAfter: "queue-length",
        forwardHeaders: true,
      }),
      undefined,
    );
    expect(outcome.ok && outcome.value).toMatchObject({
      "src-uri": ["amqp://u:p@a", "amqp://b"],
      "src-exchange": "in",
      "src-exchange-key": "k",
      "dest-exchange": "out",
      "src-delete-after": "queue-length",
      "dest-add-forward-headers": true,
    });
    expect(outcome.ok && Object.keys(outcome.value)).not.toContain("dest-exchange-key");
  });

  it.each<[string, Partial<ShovelForm>, string]>([
    ["no name", { name: "" }, "Give the shovel a name."],
    ["no vhost", { vhost: "" }, "Choose a virtual host."],
    ["a source without a URI", { src: { ...blank.src, uris: " , ", queue: "a" } }, "Both ends need a URI."],
    ["a source without a queue", { src: { ...blank.src, queue: " " } }, "Name the source queue."],
    ["a source without an exchange", { src: { ...blank.src, kind: "exchange", queue: "a" } }, "Name the source exchange."],
    ["a destination exchange without a name", { dest: { ...blank.dest, kind: "exchange" } }, "Name the destination exchange, or switch it to a queue."],
    ["a prefetch of 10a", { prefetch: "10a" }, "Prefetch is a whole number."],
    ["a count that is not whole", { deleteAfter: "count", messages: "5.5" }, "Delete after needs a whole number of messages."],
    ["no-ack with a count", { deleteAfter: "count", messages: "5", ackMode: "no-ack" }, "The broker refuses no-ack with a numeric delete-after. Use on-confirm or on-publish."],
  ])("stops on %s", (_case, change, message) => {
    expect(shovelRequest(form(change), undefined)).toEqual({ ok: false, message });
  });

  it("takes no-ack with queue-length", () => {
    expect(shovelRequest(form({ ackMode: "no-ack", deleteAfter: "queue-length" }), undefined).ok).toBe(true);
  });
});
