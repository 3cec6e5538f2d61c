import { describe, expect, it } from "vitest";
import { apiPaths, dotSegmentOf, dotSegmentText } from "./apiPaths";

type Entry = keyof typeof apiPaths;

/** The path of an entry: the text itself, or the function called with the arguments. */
function pathOf(entry: Entry, args: unknown[]): string {
  const value = apiPaths[entry] as string | ((...args: unknown[]) => string);
  return typeof value === "string" ? value : value(...args);
}

// Names with the characters that matter: "/" of the default virtual host, spaces, "#", "%", "?" and
// non-ASCII text, beside the characters encoding leaves alone.
const cases: [Entry, unknown[], string][] = [
  ["overview", [], "overview"],
  ["whoami", [], "whoami"],
  ["nodes", [], "nodes"],
  ["node", ["rabbit@host-1"], "nodes/rabbit%40host-1"],
  ["extensions", [], "extensions"],
  ["alarms", [], "health/checks/alarms"],
  ["vhosts", [], "vhosts"],
  ["vhost", ["/"], "vhosts/%2F"],
  ["vhostPermissions", ["prod eu"], "vhosts/prod%20eu/permissions"],
  ["vhostTopicPermissions", ["/"], "vhosts/%2F/topic-permissions"],
  ["queues", [], "queues"],
  ["queues", [null], "queues"],
  ["queues", ["/"], "queues/%2F"],
  ["queue", ["/", "a/b"], "queues/%2F/a%2Fb"],
  ["queue", ["prod", "orders.v1-_~!*'()"], "queues/prod/orders.v1-_~!*'()"],
  ["queue", ["prod", "ü#%?&"], "queues/prod/%C3%BC%23%25%3F%26"],
  ["queueBindings", ["/", "q"], "queues/%2F/q/bindings"],
  ["queueContents", ["/", "q"], "queues/%2F/q/contents"],
  ["queueActions", ["/", "q"], "queues/%2F/q/actions"],
  ["exchanges", [], "exchanges"],
  ["exchanges", ["v"], "exchanges/v"],
  ["exchange", ["/", ""], "exchanges/%2F/amq.default"],
  ["exchange", ["/", "amq.topic"], "exchanges/%2F/amq.topic"],
  ["exchangePublish", ["/", ""], "exchanges/%2F/amq.default/publish"],
  ["exchangePublish", ["v", "x y"], "exchanges/v/x%20y/publish"],
  ["exchangeBindingsSource", ["/", "x"], "exchanges/%2F/x/bindings/source"],
  ["exchangeBindingsDestination", ["/", "x"], "exchanges/%2F/x/bindings/destination"],
  ["bindings", [], "bindings"],
  ["bindings", ["/"], "bindings/%2F"],
  ["bindingPair", ["/", "x", "queue", "q/1"], "bindings/%2F/e/x/q/q%2F1"],
  ["bindingPair", ["/", "x", "exchange", "y"], "bindings/%2F/e/x/e/y"],
  ["binding", ["/", "x", "queue", "q", "rk~a%2Fb"], "bindings/%2F/e/x/q/q/rk~a%252Fb"],
  ["binding", ["/", "x", "exchange", "y", "~"], "bindings/%2F/e/x/e/y/~"],
  ["connections", [], "connections"],
  ["connection", ["127.0.0.1:5000 -> 127.0.0.1:5672"], "connections/127.0.0.1%3A5000%20-%3E%20127.0.0.1%3A5672"],
  ["connectionChannels", ["c 1"], "connections/c%201/channels"],
  ["vhostConnections", ["/"], "vhosts/%2F/connections"],
  ["channels", [], "channels"],
  ["channel", ["c (1)"], "channels/c%20(1)"],
  ["consumers", [], "consumers"],
  ["consumers", ["/"], "consumers/%2F"],
  ["users", [], "users"],
  ["user", ["ops@corp"], "users/ops%40corp"],
  ["userPermissions", ["a b"], "users/a%20b/permissions"],
  ["userTopicPermissions", ["a"], "users/a/topic-permissions"],
  ["usersBulkDelete", [], "users/bulk-delete"],
  ["permissions", [], "permissions"],
  ["permission", ["/", "guest"], "permissions/%2F/guest"],
  ["topicPermissions", [], "topic-permissions"],
  ["topicPermission", ["/", "guest"], "topic-permissions/%2F/guest"],
  ["policies", [], "policies"],
  ["policies", ["/"], "policies/%2F"],
  ["policy", ["/", "ha all"], "policies/%2F/ha%20all"],
  ["operatorPolicies", [], "operator-policies"],
  ["operatorPolicies", ["/"], "operator-policies/%2F"],
  ["operatorPolicy", ["/", "p"], "operator-policies/%2F/p"],
  ["vhostLimits", [], "vhost-limits"],
  ["vhostLimit", ["/", "max-connections"], "vhost-limits/%2F/max-connections"],
  ["userLimits", [], "user-limits"],
  ["userLimit", ["a b", "max-channels"], "user-limits/a%20b/max-channels"],
  ["featureFlags", [], "feature-flags"],
  ["featureFlagEnable", ["stream_queue"], "feature-flags/stream_queue/enable"],
  ["deprecatedFeatures", [], "deprecated-features"],
  ["parameters", [], "parameters"],
  ["parameters", ["shovel"], "parameters/shovel"],
  ["parameters", ["federation-upstream", "/"], "parameters/federation-upstream/%2F"],
  ["parameter", ["shovel", "/", "velmora-move-1 2"], "parameters/shovel/%2F/velmora-move-1%202"],
  ["globalParameters", [], "global-parameters"],
  ["globalParameter", ["cluster_name"], "global-parameters/cluster_name"],
  ["federationLinks", [], "federation-links"],
  ["federationLinks", ["/"], "federation-links/%2F"],
  ["shovels", [], "shovels"],
  ["shovels", ["/"], "shovels/%2F"],
  ["shovelRestart", ["/", "s 1"], "shovels/vhost/%2F/s%201/restart"],
  ["definitions", [], "definitions"],
  ["definitions", ["/"], "definitions/%2F"],
];

describe("apiPaths", () => {
  it("has the 58 entries, each in the table below", () => {
    expect(Object.keys(apiPaths)).toHaveLength(58);
    expect(new Set(cases.map(([entry]) => entry))).toEqual(new Set(Object.keys(apiPaths)));
  });

  it.each(cases)("%s %j gives %s", (entry, args, path) => {
    expect(pathOf(entry, args)).toBe(path);
  });
});

describe("dot segments", () => {
  it.each([
    [apiPaths.queue("/", ".."), ".."],
    [apiPaths.exchange(".", "x"), "."],
    [apiPaths.user(".."), ".."],
    [`${apiPaths.queues("/")}?name=..`, null],
    [apiPaths.queue("/", "..."), null],
    [apiPaths.queue("/", "a.."), null],
    [apiPaths.exchange("/", ""), null],
  ])("finds in %s the segment %j", (path, segment) => {
    expect(dotSegmentOf(path)).toBe(segment);
  });

  it("says which name can't be used", () => {
    expect(dotSegmentText("..")).toBe('The name ".." can\'t be used in a management API path.');
  });
});
