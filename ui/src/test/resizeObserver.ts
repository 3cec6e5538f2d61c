import { vi } from "vitest";

/** Radix positions menus and popovers by watching sizes; jsdom has no ResizeObserver, so give it a silent one. */
export function stubResizeObserver(): void {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
}
