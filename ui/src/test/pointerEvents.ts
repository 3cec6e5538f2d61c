import { vi } from "vitest";

/**
 * jsdom has no PointerEvent, so pointer events it makes carry no position. A stand-in built on
 * MouseEvent gives them their coordinates, buttons and a pointer id (1, the mouse's, by default).
 */
export function stubPointerEvent(): void {
  class PointerEventStandIn extends MouseEvent {
    readonly pointerId: number;
    readonly pointerType: string;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
      this.pointerType = init.pointerType ?? "mouse";
    }
  }
  vi.stubGlobal("PointerEvent", PointerEventStandIn);
}
