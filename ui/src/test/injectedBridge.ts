/// <reference types="vite/client" />
// Runs the page script that the shell injects at document start, so a test can go through the same
// invoke, listen and dispatch as the page, over a fetch of its own.
import { vi } from "vitest";
// The script is kept in the native source, which injects it into every page.
import bridgeProtocolSource from "../../../src/platform/bridge_protocol.cpp?raw";

type NativeBridge = NonNullable<Window["__velmora__"]>;

/** The injected bridge as the page sees it, with the dispatch the native side calls for events. */
export interface InjectedBridge extends NativeBridge {
  dispatch(event: string, payload: unknown): void;
}

export function pageScript(): string {
  const found = /R"js\(([\s\S]*?)\)js"/.exec(bridgeProtocolSource);
  if (!found) throw new Error("the page script was not found in the bridge protocol source");
  return found[1];
}

/** Runs the page script against a window of its own, with the given fetch and timer, and installs it. */
export function loadPageScript(fetch: typeof globalThis.fetch, setTimeout: (callback: () => void) => void = () => {}) {
  const page = {} as { __velmora__?: InjectedBridge };
  new Function("window", "fetch", "setTimeout", pageScript())(page, fetch, setTimeout);
  if (!page.__velmora__) throw new Error("the page script did not define the bridge");
  vi.stubGlobal("__velmora__", page.__velmora__);
  return page.__velmora__;
}

/** A fetch that answers every call with a fresh response. */
export function answering(response: () => Response) {
  return vi.fn<typeof globalThis.fetch>(async () => response());
}
