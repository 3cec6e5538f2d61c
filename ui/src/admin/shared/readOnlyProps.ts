// What the write controls of a read-only connection carry.
import { isReadOnly } from "../../shell/dialogs/safety";
import { readOnlyTitle } from "./constants";

/** Optional, so props given after the spread stay in force on a writable connection. */
export interface ReadOnlyProps {
  disabled?: true;
  title?: string;
}

const writable: ReadOnlyProps = {};

/** Spread onto a write button: disabled with the read-only tooltip on a read-only connection, else nothing. */
export function readOnlyProps(connectionId: string): ReadOnlyProps {
  return isReadOnly(connectionId) ? { disabled: true, title: readOnlyTitle } : writable;
}
