import { describe, expect, it } from "vitest";
import { isNotFoundError, matchesFilter, parseTags, plainBrokerText, shovelStateTone, splitUriLines, uriList } from "./text";

describe("parseTags", () => {
  it.each<[string, unknown, string[]]>([
    ["a list", ["administrator", "", "monitoring"], ["administrator", "monitoring"]],
    ["a list with other values", ["a", 3, null], ["a"]],
    ["a comma-separated string", " administrator, ,monitoring ,", ["administrator", "monitoring"]],
    ["an empty string", "", []],
    ["nothing", undefined, []],
    ["null", null, []],
    ["an object", { tags: "a" }, []],
  ])("reads %s", (_case, value, tags) => {
    expect(parseTags(value)).toEqual(tags);
  });
});

describe("splitUriLines", () => {
  it.each<[string, string[]]>([
    ["amqp://a,amqp://b", ["amqp://a", "amqp://b"]],
    [" amqp://a \n\n amqp://b\r\namqp://c ,", ["amqp://a", "amqp://b", "amqp://c"]],
    ["", []],
    [" , \n ", []],
  ])("splits %j", (text, pieces) => {
    expect(splitUriLines(text)).toEqual(pieces);
  });
});

describe("uriList", () => {
  it.each<[unknown, string[]]>([
    ["amqp://a", ["amqp://a"]],
    ["", []],
    [["amqp://a", 1, "amqp://b"], ["amqp://a", "amqp://b"]],
    [null, []],
    [{ uri: "amqp://a" }, []],
  ])("reads %j", (value, list) => {
    expect(uriList(value)).toEqual(list);
  });
});

describe("isNotFoundError", () => {
  it.each<[string, boolean]>([
    ["Not Found", true],
    ["object not found", true],
    ["NOTFOUND", true],
    ["not   found", true],
    ["the server answered HTTP 404", true],
    ["Login failed", false],
    ["found nothing", false],
  ])("%j is %s", (text, expected) => {
    expect(isNotFoundError(text)).toBe(expected);
  });
});

describe("shovelStateTone", () => {
  it.each<[unknown, string]>([
    ["running", "ok"],
    ["starting", "warn"],
    ["terminated", "idle"],
    ["stopped", "idle"],
    ["not running", "crit"],
    [undefined, "crit"],
  ])("%j gives %s", (state, tone) => {
    expect(shovelStateTone(state)).toBe(tone);
  });
});

describe("plainBrokerText", () => {
  it.each<[string, string]>([
    ["Validation failed\n\n[{&lt;&lt;\"x\"&gt;&gt;,&lt;&lt;\"&lt;y&gt;\"&gt;&gt;}] are not recognised", 'Validation failed\n\n[{<<"x">>,<<"<y>">>}] are not recognised'],
    ["&quot;a&quot; &amp; &#39;b&#39; &#x41;", "\"a\" & 'b' A"],
    ["&amp;lt; stays one level", "&lt; stays one level"],
    ["&unknown; &#0; &#x110000;", "&unknown; &#0; &#x110000;"],
    ["plain <b>text</b>", "plain <b>text</b>"],
  ])("reads %j", (text, plain) => {
    expect(plainBrokerText(text)).toBe(plain);
  });
});

describe("matchesFilter", () => {
  it.each<[string, (string | null | undefined)[], boolean]>([
    ["", ["anything"], true],
    ["   ", [], true],
    [" Bill ", ["billing-svc"], true],
    ["mon", ["alice", "monitoring"], true],
    ["x", ["alice", undefined, null], false],
  ])("%j in %j is %s", (filter, values, expected) => {
    expect(matchesFilter(filter, values)).toBe(expected);
  });
});
