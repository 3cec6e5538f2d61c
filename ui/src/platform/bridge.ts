// The page side of the native bridge. The shell injects `window.__velmora__` at document start (so
// inline scripts can call it before any module loads); this module gives it types.

/** An event sent by the native side to every page. */
export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent<unknown>) => void): UnlistenFn;
}

declare global {
  interface Window {
    __velmora__?: NativeBridge;
  }
}

const unavailable = "the native shell is not available";

function bridge(): NativeBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__velmora__;
}

/**
 * Calls a native command with its arguments as one JSON object. Resolves with the JSON result, or with
 * an ArrayBuffer when the command answers raw bytes; rejects with the command's error value (for the
 * program's commands a string holding the error's display text).
 */
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const native = bridge();
  if (!native) return Promise.reject(unavailable);
  return native.invoke(command, args) as Promise<T>;
}

/** Subscribes to a native event; resolves with the function that ends the subscription. */
export function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const native = bridge();
  if (!native) return Promise.reject(unavailable);
  return Promise.resolve(native.listen(event, handler as (event: ShellEvent<unknown>) => void));
}
