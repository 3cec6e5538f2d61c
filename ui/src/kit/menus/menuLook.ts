// The look shared by both menu kinds' panels and rows.
import { cn } from "../cn";

export const menuPanel = cn(
  "z-50 min-w-[220px] overflow-x-hidden rounded-lg border border-line bg-popover p-1 text-fg shadow-overlay outline-none",
);

const row = cn(
  "relative flex h-7 cursor-default items-center gap-2 rounded-[5px] px-2 text-base outline-none select-none",
  "data-[highlighted]:bg-accent data-[highlighted]:text-white",
  "[&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-3.5",
  // Icons without a colour of their own are secondary, and take the row's colour when highlighted.
  "[&_svg:not([class*='text-'])]:text-fg-2 data-[highlighted]:[&_svg:not([class*='text-'])]:text-current",
);

export const menuItem = cn(
  row,
  "data-[disabled]:pointer-events-none data-[disabled]:opacity-50",
  "data-[danger]:text-danger data-[danger]:data-[highlighted]:bg-danger data-[danger]:data-[highlighted]:text-white",
);

export const menuSubTrigger = cn(row, "data-[state=open]:bg-accent data-[state=open]:text-white");

export const menuSeparator = "-mx-1 my-1 h-px bg-line";

export const menuHeading = "truncate px-2 pt-1.5 pb-1 text-xs text-fg-3";
