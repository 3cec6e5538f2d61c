// Toasts at the bottom right, clear of the status bar, in the current theme.
import { CircleAlert, CircleCheck, Info, LoaderCircle, TriangleAlert } from "lucide-react";
import type { CSSProperties } from "react";
import { Toaster as Sonner } from "sonner";
import { useThemeStore } from "../themeStore";

// The library's own rules come unlayered and would beat utility classes; its variables and inline
// styles are what reach the toast.
const toastStyle = {
  "--normal-bg": "var(--popover)",
  "--normal-border": "var(--line)",
  "--normal-text": "var(--fg)",
  "--border-radius": "8px",
  gap: 10,
  fontSize: 13,
  boxShadow: "var(--overlay-shadow)",
} as CSSProperties;

const icons = {
  success: <CircleCheck className="size-4 text-ok" />,
  info: <Info className="size-4 text-accent-text" />,
  warning: <TriangleAlert className="size-4 text-warn" />,
  error: <CircleAlert className="size-4 text-danger" />,
  loading: <LoaderCircle className="size-4 animate-spin text-fg-2" />,
};

export function Toaster() {
  const theme = useThemeStore((state) => state.themeId);
  return (
    <Sonner
      theme={theme}
      position="bottom-right"
      offset={{ bottom: 36, right: 16 }}
      icons={icons}
      toastOptions={{ style: toastStyle, classNames: { description: "text-[11px]! text-fg-2!" } }}
    />
  );
}
