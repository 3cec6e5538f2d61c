// The theme choice: stored as plain text under `velmora-theme` (the start page's early script reads the
// same key, so the splash already has it) and shown through `data-theme` on the root element.

export type ThemeId = "dark" | "light";

export const themeStorageKey = "velmora-theme";

/** "light" when that is what is stored, else "dark" (also when storage can't be read). */
export function readTheme(): ThemeId {
  try {
    return localStorage.getItem(themeStorageKey) === "light" ? "light" : "dark";
  } catch {
    return "dark";
  }
}

/** Shows the theme and stores it; a storage failure leaves the theme shown for this page. */
export function applyTheme(id: ThemeId): void {
  document.documentElement.setAttribute("data-theme", id);
  try {
    localStorage.setItem(themeStorageKey, id);
  } catch {
    /* ignored */
  }
}

export function otherTheme(id: string): ThemeId {
  return id === "dark" ? "light" : "dark";
}
