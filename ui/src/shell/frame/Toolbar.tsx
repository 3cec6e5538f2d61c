// The toolbar: the logo and where the user is on the left, search in the middle, connection actions
// and the theme on the right.
import { Moon, Plus, PlugZap, Search, Sun, type LucideIcon } from "lucide-react";
import { useThemeStore } from "../themeStore";
import { useUiStore } from "../uiStore";
import { AppLogo } from "./AppLogo";
import { FrameTooltip } from "./FrameTooltip";
import { Breadcrumb } from "../tabs/Breadcrumb";
import { ConnectionSwitcher } from "../tabs/ConnectionSwitcher";
import { connectAll } from "../tabs/openTab";
import { useConnectionsStore } from "../../data/connectionsStore";
import { useActiveContext } from "./useActiveContext";
import { useWindowWidth } from "./useWindowWidth";
import { formatInt } from "../../kit/format";
import { HintKey } from "../../kit/KeyHints";

/** Profiles that have neither a session nor a connect under way. */
function useNotConnectedCount(): number {
  return useConnectionsStore(
    (state) => state.profiles.filter((profile) => !state.sessions[profile.id] && !state.connecting[profile.id]).length,
  );
}

function ToolbarButton({
  icon: Icon,
  label,
  disabled,
  onClick,
}: {
  icon: LucideIcon;
  label: string;
  disabled?: boolean;
  onClick: () => void;
}) {
  const button = (
    <button
      type="button"
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      className={
        "flex size-7 items-center justify-center rounded-md text-fg-2 outline-none hover:bg-hover hover:text-fg " +
        "focus-visible:outline-2 focus-visible:outline-accent disabled:opacity-45"
      }
    >
      <Icon aria-hidden="true" className="size-4" />
    </button>
  );
  // A disabled button gets no pointer events, so its tooltip hangs on a wrapper.
  return (
    <FrameTooltip label={label} side="bottom" sideOffset={4}>
      {disabled ? <span className="inline-flex">{button}</span> : button}
    </FrameTooltip>
  );
}

function SearchButton() {
  const setPaletteOpen = useUiStore((state) => state.setPaletteOpen);
  const narrow = useWindowWidth() < 640;
  return (
    <button
      type="button"
      aria-label="Search queues, exchanges, connections and actions"
      onClick={() => setPaletteOpen(true)}
      style={narrow ? undefined : { width: "min(320px, 28vw)" }}
      className={
        "flex h-7 items-center gap-2 rounded-md border border-field-line bg-field text-sm text-fg-3 outline-none " +
        "hover:border-fg-3 focus-visible:outline-2 focus-visible:outline-accent " +
        (narrow ? "w-9 justify-center" : "px-2.5")
      }
    >
      <Search aria-hidden="true" className="size-3.5 shrink-0" />
      {narrow ? null : (
        <>
          <span className="min-w-0 flex-1 truncate text-left">Search queues, exchanges, actions</span>
          <HintKey>Ctrl K</HintKey>
        </>
      )}
    </button>
  );
}

function ThemeToggle() {
  const themeId = useThemeStore((state) => state.themeId);
  const toggleTheme = useThemeStore((state) => state.toggleTheme);
  const dark = themeId === "dark";
  return (
    <ToolbarButton
      icon={dark ? Sun : Moon}
      label={dark ? "Switch to light theme" : "Switch to dark theme"}
      onClick={toggleTheme}
    />
  );
}

export function Toolbar() {
  const context = useActiveContext();
  const setConnectionDialog = useUiStore((state) => state.setConnectionDialog);
  const notConnected = useNotConnectedCount();
  const background = context?.connection
    ? `linear-gradient(to right, color-mix(in srgb, ${context.color} 26%, var(--panel)) 0px, var(--panel) 360px)`
    : undefined;

  return (
    <header
      data-slot="toolbar"
      style={{ background }}
      className="grid h-10 flex-none grid-cols-[1fr_auto_1fr] items-center gap-2 border-b border-seam bg-panel px-2.5"
    >
      <div className="flex min-w-0 items-center gap-2">
        <AppLogo size={18} />
        <ConnectionSwitcher />
        {context ? <Breadcrumb tab={context.tab} /> : null}
      </div>
      <SearchButton />
      <div className="flex items-center justify-end gap-0.5">
        <ToolbarButton icon={Plus} label="New connection (Ctrl N)" onClick={() => setConnectionDialog({ mode: "new" })} />
        <ToolbarButton
          icon={PlugZap}
          label={notConnected > 0 ? `Connect all (${formatInt(notConnected)} not connected)` : "Every connection is connected"}
          disabled={notConnected === 0}
          onClick={connectAll}
        />
        <ThemeToggle />
      </div>
    </header>
  );
}
