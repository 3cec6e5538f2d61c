// The one table of management API paths that views and dialogs build their requests from. Paths are
// relative to the API root (the native side puts the session's API base in front). Every name is
// URI-component encoded, so the default virtual host "/" is "%2F"; only the limit names of
// `vhostLimit` and `userLimit` go in as they are.

/** A name as one path segment. */
const enc = encodeURIComponent;

/** The segment of a binding's destination type. */
const destinationSegment = (destinationType: string) => (destinationType === "queue" ? "q" : "e");

/** The default exchange has the empty name, which the API addresses as amq.default. */
const exchangeName = (name: string) => enc(name === "" ? "amq.default" : name);

/** `base`, or `base/{vhost}` when a virtual host is given. */
const inVhost = (base: string, vhost?: string | null) => (vhost == null ? base : `${base}/${enc(vhost)}`);

export const apiPaths = {
  overview: "overview",
  whoami: "whoami",
  nodes: "nodes",
  node: (name: string) => `nodes/${enc(name)}`,
  extensions: "extensions",
  alarms: "health/checks/alarms",

  vhosts: "vhosts",
  vhost: (vhost: string) => `vhosts/${enc(vhost)}`,
  vhostPermissions: (vhost: string) => `vhosts/${enc(vhost)}/permissions`,
  vhostTopicPermissions: (vhost: string) => `vhosts/${enc(vhost)}/topic-permissions`,

  queues: (vhost?: string | null) => inVhost("queues", vhost),
  queue: (vhost: string, name: string) => `queues/${enc(vhost)}/${enc(name)}`,
  queueBindings: (vhost: string, name: string) => `queues/${enc(vhost)}/${enc(name)}/bindings`,
  queueContents: (vhost: string, name: string) => `queues/${enc(vhost)}/${enc(name)}/contents`,
  queueActions: (vhost: string, name: string) => `queues/${enc(vhost)}/${enc(name)}/actions`,

  exchanges: (vhost?: string | null) => inVhost("exchanges", vhost),
  exchange: (vhost: string, name: string) => `exchanges/${enc(vhost)}/${exchangeName(name)}`,
  exchangePublish: (vhost: string, name: string) => `exchanges/${enc(vhost)}/${exchangeName(name)}/publish`,
  exchangeBindingsSource: (vhost: string, name: string) => `exchanges/${enc(vhost)}/${enc(name)}/bindings/source`,
  exchangeBindingsDestination: (vhost: string, name: string) =>
    `exchanges/${enc(vhost)}/${enc(name)}/bindings/destination`,

  bindings: (vhost?: string | null) => inVhost("bindings", vhost),
  bindingPair: (vhost: string, source: string, destinationType: string, destination: string) =>
    `bindings/${enc(vhost)}/e/${enc(source)}/${destinationSegment(destinationType)}/${enc(destination)}`,
  binding: (vhost: string, source: string, destinationType: string, destination: string, propertiesKey: string) =>
    `bindings/${enc(vhost)}/e/${enc(source)}/${destinationSegment(destinationType)}/${enc(destination)}/${enc(propertiesKey)}`,

  connections: "connections",
  connection: (name: string) => `connections/${enc(name)}`,
  connectionChannels: (name: string) => `connections/${enc(name)}/channels`,
  vhostConnections: (vhost: string) => `vhosts/${enc(vhost)}/connections`,
  channels: "channels",
  channel: (name: string) => `channels/${enc(name)}`,
  consumers: (vhost?: string | null) => inVhost("consumers", vhost),

  users: "users",
  user: (name: string) => `users/${enc(name)}`,
  userPermissions: (name: string) => `users/${enc(name)}/permissions`,
  userTopicPermissions: (name: string) => `users/${enc(name)}/topic-permissions`,
  usersBulkDelete: "users/bulk-delete",
  permissions: "permissions",
  permission: (vhost: string, user: string) => `permissions/${enc(vhost)}/${enc(user)}`,
  topicPermissions: "topic-permissions",
  topicPermission: (vhost: string, user: string) => `topic-permissions/${enc(vhost)}/${enc(user)}`,

  policies: (vhost?: string | null) => inVhost("policies", vhost),
  policy: (vhost: string, name: string) => `policies/${enc(vhost)}/${enc(name)}`,
  operatorPolicies: (vhost?: string | null) => inVhost("operator-policies", vhost),
  operatorPolicy: (vhost: string, name: string) => `operator-policies/${enc(vhost)}/${enc(name)}`,

  vhostLimits: "vhost-limits",
  vhostLimit: (vhost: string, limitName: string) => `vhost-limits/${enc(vhost)}/${limitName}`,
  userLimits: "user-limits",
  userLimit: (user: string, limitName: string) => `user-limits/${enc(user)}/${limitName}`,

  featureFlags: "feature-flags",
  featureFlagEnable: (name: string) => `feature-flags/${enc(name)}/enable`,
  deprecatedFeatures: "deprecated-features",

  parameters: (component?: string | null, vhost?: string | null) =>
    component == null ? "parameters" : inVhost(`parameters/${enc(component)}`, vhost),
  parameter: (component: string, vhost: string, name: string) =>
    `parameters/${enc(component)}/${enc(vhost)}/${enc(name)}`,
  globalParameters: "global-parameters",
  globalParameter: (name: string) => `global-parameters/${enc(name)}`,

  federationLinks: (vhost?: string | null) => inVhost("federation-links", vhost),
  shovels: (vhost?: string | null) => inVhost("shovels", vhost),
  shovelRestart: (vhost: string, name: string) => `shovels/vhost/${enc(vhost)}/${enc(name)}/restart`,

  definitions: (vhost?: string | null) => inVhost("definitions", vhost),
} as const;

/**
 * The dot segment in a path's part before the query, or null. Encoding leaves "." alone, so an object
 * named "." or ".." would become a segment that HTTP resolves as "this folder" or "the parent" and the
 * request would address another resource; the management API has no way to name such an object.
 */
export function dotSegmentOf(path: string): string | null {
  const [route] = path.split("?", 1);
  return route.split("/").find((segment) => segment === "." || segment === "..") ?? null;
}

/** The text a request to a path with a dot segment fails with, before anything is sent. */
export function dotSegmentText(segment: string): string {
  return `The name "${segment}" can't be used in a management API path.`;
}
