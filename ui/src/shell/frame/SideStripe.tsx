// The tool-window stripe at the left: which side panel is shown, and the connections import/export.
import { ArrowDownUp, FolderTree, TriangleAlert, type LucideIcon } from "lucide-react";
import { cn } from "../../kit/cn";
import { useUiStore, type SidePanel } from "../uiStore";
import { FrameTooltip } from "./FrameTooltip";

function StripeButton({
  icon: Icon,
  label,
  hint,
  pressed,
  onClick,
}: {
  icon: LucideIcon;
  label: string;
  hint?: string;
  pressed?: boolean;
  onClick: () => void;
}) {
  return (
    <div className="relative">
      {pressed ? <span aria-hidden="true" className="absolute top-[7px] bottom-[7px] -left-[5px] w-0.5 rounded-full bg-accent" /> : null}
      <FrameTooltip label={label} hint={hint} side="right" sideOffset={6}>
        <button
          type="button"
          aria-label={label}
          aria-pressed={pressed}
          onClick={onClick}
          className={cn(
            "flex size-[30px] items-center justify-center rounded-md text-fg-2 outline-none hover:bg-hover hover:text-fg",
            "focus-visible:outline-2 focus-visible:outline-accent",
            pressed && "bg-hover text-fg",
          )}
        >
          <Icon aria-hidden="true" className="size-[18px]" />
        </button>
      </FrameTooltip>
    </div>
  );
}

export function SideStripe() {
  const sidePanel = useUiStore((state) => state.sidePanel);
  const toggleSidePanel = useUiStore((state) => state.toggleSidePanel);
  const setImportExportOpen = useUiStore((state) => state.setImportExportOpen);
  const toggle = (panel: SidePanel) => () => toggleSidePanel(panel);

  return (
    <nav
      aria-label="Tool windows"
      className="flex w-10 flex-none flex-col items-center gap-1 border-r border-seam bg-panel py-1.5"
    >
      <StripeButton icon={FolderTree} label="Explorer" hint="Ctrl B" pressed={sidePanel === "explorer"} onClick={toggle("explorer")} />
      <StripeButton icon={TriangleAlert} label="Problems" pressed={sidePanel === "problems"} onClick={toggle("problems")} />
      <div className="flex-1" />
      <StripeButton icon={ArrowDownUp} label="Import / export connections" onClick={() => setImportExportOpen(true)} />
    </nav>
  );
}
