// A frame button's tooltip: its label, and a key hint when the button has one.
import type { ReactElement } from "react";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../kit/menus";

export function FrameTooltip({
  label,
  hint,
  side,
  sideOffset,
  children,
}: {
  label: string;
  hint?: string;
  side: "right" | "bottom" | "top";
  sideOffset: number;
  children: ReactElement;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent side={side} sideOffset={sideOffset}>
        {label}
        {hint ? <span className="ml-2 text-fg-3">{hint}</span> : null}
      </TooltipContent>
    </Tooltip>
  );
}
