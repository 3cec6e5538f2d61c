// Answers of opening and testing a broker session.

/** What `connect` learned from the broker; absent facts are null. */
export interface ConnectResult {
  sessionId: string;
  serverVersion: string | null;
  managementVersion: string | null;
  clusterName: string | null;
  erlangVersion: string | null;
  user: string;
  tags: string[];
  readOnly: boolean;
  /** The session may do AMQP work. */
  amqp: boolean;
}

/** A test that could not reach or log in to the broker is an answer with `success` false, not an error. */
export interface ConnectionTestResult {
  success: boolean;
  message: string;
  serverVersion: string | null;
  clusterName: string | null;
  /** Null when the test failed or the profile has no AMQP. */
  amqpReachable: boolean | null;
}
