// Tells the native side the window's size after the user stops resizing, so the next start opens at
// that size. Maximized and full-screen sizes aren't remembered. The command goes straight through the
// bridge: it belongs to the frame, not to the command API.
import { invoke } from "../platform/bridge";
import { isFullscreen, isMaximized } from "../platform/window";

export const windowSizeQuietMs = 500;

async function rememberWindowSize(target: Window): Promise<void> {
  if (await isMaximized()) return;
  if (await isFullscreen()) return;
  await invoke<null>("remember_window_size", { width: target.innerWidth, height: target.innerHeight });
}

/** Installs the resize listener; returns its removal. */
export function sendWindowSize(target: Window = window): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const onResize = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      rememberWindowSize(target).catch(() => {});
    }, windowSizeQuietMs);
  };
  target.addEventListener("resize", onResize);
  return () => {
    clearTimeout(timer);
    target.removeEventListener("resize", onResize);
  };
}
