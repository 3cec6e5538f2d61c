// The shell's window commands the interface may call, for the window labelled "main".
import { invoke } from "./bridge";

export const mainWindowLabel = "main";

export function show(label: string = mainWindowLabel): Promise<void> {
  return invoke<void>("plugin:window|show", { label });
}

export function isMaximized(label: string = mainWindowLabel): Promise<boolean> {
  return invoke<boolean>("plugin:window|is_maximized", { label });
}

export function isFullscreen(label: string = mainWindowLabel): Promise<boolean> {
  return invoke<boolean>("plugin:window|is_fullscreen", { label });
}
