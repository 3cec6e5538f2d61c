import { describe, expect, it } from "vitest";
import { linkKey, linkMatches, linksOf, setUpstreamsText, upstreamUriText, type FederationLink } from "./federationRows";

describe("upstreamUriText", () => {
  it.each<[unknown, string | null]>([
    ["amqp://fed:s3cret@a:5672/x", "amqp://fed:***@a:5672/x"],
    [["amqp://fed:one@a", "amqp://fed:two@b"], "amqp://fed:***@a  +1"],
    [["amqp://a", "amqp://b", "amqp://c"], "amqp://a  +2"],
    ["", null],
    [undefined, null],
  ])("shows %j as %j", (uri, text) => {
    expect(upstreamUriText({ uri })).toBe(text);
  });
});

describe("setUpstreamsText", () => {
  it.each<[unknown, string | null]>([
    [[{ upstream: "a" }, { upstream: "" }, { upstream: "b", exchange: "x" }, null], "a, b"],
    [[], ""],
    ["all", null],
  ])("shows %j as %j", (value, text) => {
    expect(setUpstreamsText(value)).toBe(text);
  });
});

describe("linkKey", () => {
  const base: FederationLink = { vhost: "b", upstream: "up", node: "rabbit@n1" };
  it.each<[FederationLink, string]>([
    [{ ...base, id: "abc", exchange: "fed.x" }, "b\u0000abc"],
    [{ ...base, exchange: "fed.x" }, "b\u0000up/fed.x/rabbit@n1"],
    [{ ...base, queue: "fed.q" }, "b\u0000up/fed.q/rabbit@n1"],
    [{ ...base, exchange: "fed.x", node: "rabbit@n2" }, "b\u0000up/fed.x/rabbit@n2"],
  ])("keys %j as %j", (link, key) => {
    expect(linkKey(link)).toBe(key);
  });

  it("keeps links without an id apart when upstream, object or node differ", () => {
    const links: FederationLink[] = [
      { vhost: "b", upstream: "up", exchange: "x", node: "n1" },
      { vhost: "b", upstream: "up", exchange: "x", node: "n2" },
      { vhost: "b", upstream: "up", queue: "x2", node: "n1" },
      { vhost: "b", upstream: "other", exchange: "x", node: "n1" },
    ];
    expect(new Set(links.map(linkKey)).size).toBe(4);
  });
});

describe("links", () => {
  const links: FederationLink[] = [
    { vhost: "b", upstream: "up", exchange: "fed.x", status: "running" },
    { vhost: "a", upstream: "up", exchange: "fed.x", status: "starting" },
    { vhost: "b", upstream: "other", queue: "fed.q", status: "error" },
  ];
  it("are those of the upstream's vhost and name", () => {
    expect(linksOf(links, { vhost: "b", name: "up", value: {} })).toEqual([links[0]]);
  });
  it.each<[string, number]>([
    ["", 3],
    ["FED.Q", 1],
    ["other", 1],
    ["start", 1],
    ["nothing", 0],
  ])("filtered by %j keep %i", (filter, count) => {
    expect(links.filter((link) => linkMatches(link, filter))).toHaveLength(count);
  });
});
