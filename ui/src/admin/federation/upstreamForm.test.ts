import { describe, expect, it } from "vitest";
import { upstreamFormOf, upstreamRequest, type UpstreamForm } from "./upstreamForm";

const blank = upstreamFormOf(undefined);
const form = (change: Partial<UpstreamForm> = {}): UpstreamForm => ({ ...blank, name: " dc-west ", vhost: "b", uris: "amqp://fed:pw@host/a", ...change });

describe("upstreamFormOf", () => {
  it("starts a new upstream on on-confirm, without trust, with empty fields", () => {
    expect(blank).toEqual({
      uris: "",
      ackMode: "on-confirm",
      trustUserId: false,
      numbers: { "prefetch-count": "", "reconnect-delay": "", "max-hops": "", expires: "", "message-ttl": "" },
      exchange: "",
      queue: "",
    });
  });

  it("fills a stored upstream's values, several URIs one per line", () => {
    expect(upstreamFormOf({ uri: ["amqp://a", "amqp://b"], "ack-mode": "no-ack", "trust-user-id": true, "prefetch-count": 50, exchange: "up.x" })).toMatchObject({
      uris: "amqp://a\namqp://b",
      ackMode: "no-ack",
      trustUserId: true,
      numbers: { "prefetch-count": "50", "max-hops": "" },
      exchange: "up.x",
    });
  });
});

describe("upstreamRequest", () => {
  it("stores the one URI as a string, the mode and the trust flag at the parameter's path", () => {
    expect(upstreamRequest(form(), undefined)).toEqual({
      ok: true,
      name: "dc-west",
      vhost: "b",
      path: "parameters/federation-upstream/b/dc-west",
      value: { uri: "amqp://fed:pw@host/a", "ack-mode": "on-confirm", "trust-user-id": false },
      uris: ["amqp://fed:pw@host/a"],
    });
  });

  it("stores several URIs as a list, numbers as numbers, trimmed names, and keeps keys it does not show", () => {
    const stored = { uri: "amqp://old", "queue-type": "quorum", "prefetch-count": 10, exchange: "old.x" };
    const outcome = upstreamRequest(
      form({ uris: "amqp://a, amqp://b\n", numbers: { ...blank.numbers, "max-hops": " 2 ", "message-ttl": "60000" }, queue: " up.q ", exchange: " " }),
      stored,
    );
    expect(outcome.ok && outcome.value).toEqual({
      uri: ["amqp://a", "amqp://b"],
      "queue-type": "quorum",
      "ack-mode": "on-confirm",
      "trust-user-id": false,
      "max-hops": 2,
      "message-ttl": 60000,
      queue: "up.q",
    });
  });

  it.each<[string, Partial<UpstreamForm>, string]>([
    ["no name", { name: " " }, "Give the upstream a name."],
    ["no vhost", { vhost: "" }, "Choose a virtual host."],
    ["no URI", { uris: " ,\n " }, "Give at least one URI, e.g. amqps://user:password@dc-west.example.com:5671/vhost."],
    ["a prefetch of 1e3", { numbers: { ...blank.numbers, "prefetch-count": "1e3" } }, "Prefetch count is a whole number."],
    ["a negative delay", { numbers: { ...blank.numbers, "reconnect-delay": "-1" } }, "Reconnect delay (s) is a whole number."],
    ["an expiry with a unit", { numbers: { ...blank.numbers, expires: "10s" } }, "Expires (ms) is a whole number."],
  ])("stops on %s", (_case, change, message) => {
    expect(upstreamRequest(form(change), undefined)).toEqual({ ok: false, message });
  });
});
