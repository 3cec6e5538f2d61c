import { initials } from "./connectionColor";
import { cn } from "./cn";

export type ConnectionBadgeSize = "dot" | "sm" | "md";

const boxes: Record<ConnectionBadgeSize, string> = {
  dot: "size-2 rounded-[2px]",
  sm: "size-3.5 rounded-xs text-[7.5px]",
  md: "size-[18px] rounded-sm text-[9px]",
};

/**
 * The coloured square that marks which connection a thing belongs to. Decorative: the caller shows
 * the name beside it.
 */
export function ConnectionBadge({
  name,
  color,
  size = "sm",
}: {
  name: string;
  color: string;
  size?: ConnectionBadgeSize;
}) {
  return (
    <span
      aria-hidden="true"
      data-slot="connection-badge"
      data-size={size}
      className={cn(
        "inline-flex shrink-0 items-center justify-center leading-none font-semibold text-[#15161A] select-none",
        boxes[size],
      )}
      style={{ backgroundColor: color }}
    >
      {size === "dot" ? null : initials(name)}
    </span>
  );
}
