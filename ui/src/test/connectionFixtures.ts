// Profiles and sessions for tests of the features that list connections.
import type { UiSession } from "../data/connectionsStore";
import { useConnectionsStore } from "../data/connectionsStore";
import type { ConnectionSummary, Environment } from "../data/profiles";

export function profileFixture(id: string, fields: Partial<ConnectionSummary> = {}): ConnectionSummary {
  return {
    id,
    name: id,
    color: null,
    environment: "development" as Environment,
    summary: `http://${id}:15672`,
    readOnly: false,
    typedConfirmation: false,
    ...fields,
  };
}

export function sessionFixture(connectionId: string, fields: Partial<UiSession> = {}): UiSession {
  return {
    connectionId,
    sessionId: `s-${connectionId}`,
    serverVersion: "3.10.8",
    managementVersion: "3.10.8",
    clusterName: null,
    erlangVersion: null,
    user: "guest",
    tags: [],
    readOnly: false,
    amqp: false,
    ...fields,
  };
}

const initial = useConnectionsStore.getState();

/** Replaces the connections store's state: these profiles (loaded), with sessions for `connected`. */
export function setConnections(profiles: ConnectionSummary[], connected: string[] = [], extra: Partial<typeof initial> = {}): void {
  useConnectionsStore.setState(
    {
      ...initial,
      profiles,
      profilesLoaded: true,
      sessions: Object.fromEntries(connected.map((id) => [id, sessionFixture(id)])),
      ...extra,
    },
    true,
  );
}
