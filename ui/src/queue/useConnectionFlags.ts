import { useConnectionsStore } from "../data/connectionsStore";

export interface ConnectionFlags {
  readOnly: boolean;
  typedConfirmation: boolean;
  /** The profile's name, for the questions that name the connection. */
  profileName: string;
  /** The session may do AMQP work. */
  amqp: boolean;
}

/** What the queue tab needs to know of its connection, following the profile list and the session. */
export function useConnectionFlags(connectionId: string): ConnectionFlags {
  const profile = useConnectionsStore((state) => state.profiles.find((entry) => entry.id === connectionId));
  const amqp = useConnectionsStore((state) => state.sessions[connectionId]?.amqp ?? false);
  return {
    readOnly: profile?.readOnly ?? false,
    typedConfirmation: profile?.typedConfirmation ?? false,
    profileName: profile?.name ?? "",
    amqp,
  };
}
