// The theme the interface shows; `setTheme` stores it as well.
import { create } from "zustand";
import { applyTheme, otherTheme, readTheme, type ThemeId } from "./theme";

interface ThemeState {
  themeId: ThemeId;
  setTheme: (id: ThemeId) => void;
  toggleTheme: () => void;
}

export const useThemeStore = create<ThemeState>()((set, get) => ({
  themeId: readTheme(),
  setTheme: (id) => {
    applyTheme(id);
    set({ themeId: id });
  },
  toggleTheme: () => get().setTheme(otherTheme(get().themeId)),
}));

export function toggleTheme(): void {
  useThemeStore.getState().toggleTheme();
}
