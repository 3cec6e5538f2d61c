// Where the browser's own context menu is kept: in text fields and editors, and over selected text.
// Everywhere else it is suppressed, so an empty area of a view shows no menu at all.

/** Places where the browser's menu (cut, copy, paste) always stays. */
export const editableSelector = 'input, textarea, [contenteditable=""], [contenteditable="true"], .monaco-editor';

/** Whether the page's selection holds text worth copying: not collapsed and not only white space. */
function hasRealSelection(selection: Selection | null): boolean {
  if (!selection || selection.isCollapsed) return false;
  return selection.toString().trim() !== "";
}

/** Whether a "contextmenu" event should have its default prevented. */
export function shouldSuppressContextMenu(event: MouseEvent, selection: Selection | null): boolean {
  // The program's own menus have handled it already.
  if (event.defaultPrevented) return false;
  if (event.target instanceof Element && event.target.closest(editableSelector)) return false;
  return !hasRealSelection(selection);
}

/** Installs the window-wide listener; answers the function that removes it. */
export function installContextMenuSuppression(target: Window = window): () => void {
  const listener = (event: MouseEvent) => {
    if (shouldSuppressContextMenu(event, target.getSelection())) event.preventDefault();
  };
  target.addEventListener("contextmenu", listener);
  return () => target.removeEventListener("contextmenu", listener);
}
