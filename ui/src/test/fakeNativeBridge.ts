// Stands in for the bridge the shell injects into the page; each test gets a fresh one, as the global
// stubs are undone after every test.
import { vi } from "vitest";

type NativeBridge = NonNullable<Window["__velmora__"]>;

/** Installs a bridge whose commands all resolve with `answer`; returns its mocks. */
export function fakeNativeBridge(answer: unknown = null) {
  const native = {
    invoke: vi.fn<NativeBridge["invoke"]>().mockResolvedValue(answer),
    listen: vi.fn<NativeBridge["listen"]>(),
  };
  vi.stubGlobal("__velmora__", native);
  return native;
}
