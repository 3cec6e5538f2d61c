import { errorDetail } from "../errorReport";

/** A thrown value as an error object: a thrown non-error becomes one whose message is the value's text. */
export function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(errorDetail(value));
}

/** What an error screen names: the message, or the error's name when the message is empty. */
export function crashText(error: Error): string {
  return error.message === "" ? error.name : error.message;
}
