import { vi } from "vitest";

// jsdom has no pointer capture; separators that capture the pointer only need the calls to exist.
export function stubPointerCapture<T extends HTMLElement>(element: T): T {
  element.setPointerCapture = vi.fn();
  element.hasPointerCapture = () => true;
  element.releasePointerCapture = vi.fn();
  return element;
}
