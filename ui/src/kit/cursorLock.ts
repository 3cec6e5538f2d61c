// Holds one cursor over the whole page while something is dragged, so the pointer doesn't flicker
// as it crosses links, buttons and text. The rule in cursorLock.css makes every element inherit it.
import "./cursorLock.css";

const lockedClass = "cursor-locked";

export function lockCursor(cursor: string): void {
  document.body.style.cursor = cursor;
  document.documentElement.classList.add(lockedClass);
}

export function unlockCursor(): void {
  document.body.style.cursor = "";
  document.documentElement.classList.remove(lockedClass);
}
