// Messages as the native side hands them over: the management API's get-messages item (snake_case, as
// the broker names it) with a fingerprint, and where a stream read starts.

/** The properties a message carries; absent ones are left out. */
export interface MessageProperties {
  content_type?: string;
  content_encoding?: string;
  headers?: Record<string, unknown>;
  delivery_mode?: number;
  priority?: number;
  correlation_id?: string;
  reply_to?: string;
  expiration?: string;
  message_id?: string;
  /** Seconds, as AMQP carries them. */
  timestamp?: number;
  type?: string;
  user_id?: string;
  app_id?: string;
}

export interface MessageRecord {
  /** Length of the whole body, before any cut. */
  payload_bytes: number;
  redelivered: boolean;
  exchange: string;
  routing_key: string;
  properties: MessageProperties;
  payload: string;
  payload_encoding: "string" | "base64";
  /** Identifies the message by its content, the same way for fetched and streamed messages. */
  fingerprint: string;
  /** Only stream reads carry it; missing reads as null. */
  offset?: number | null;
}

/** Where a stream read starts, in RabbitMQ's own offset form, passed to the broker as it is. */
export type StreamOffset =
  | { kind: "first" }
  | { kind: "last" }
  | { kind: "next" }
  | { kind: "offset"; value: number }
  /** Seconds since the Unix epoch. */
  | { kind: "timestamp"; value: number };
