import type { ComponentType, ReactNode } from "react";
import { cn, dataFont } from "./cn";
import { toneColors, type Tone } from "./tone";

export interface TileItem {
  label: ReactNode;
  value: ReactNode;
  icon?: ComponentType<{ className?: string; "aria-hidden"?: boolean | "true" | "false" }>;
  tone?: Tone;
  detail?: ReactNode;
  title?: string;
  onClick?: () => void;
}

// Only the alarming tones colour a figure; idle and info figures read as plain values.
function valueColor(tone: Tone | undefined): string {
  return tone === "ok" || tone === "warn" || tone === "crit" ? toneColors[tone] : "text-fg";
}

function TileContent({ item }: { item: TileItem }) {
  const Icon = item.icon;
  return (
    <>
      <span className="flex items-center gap-1.5 text-xs text-fg-2">
        {Icon ? (
          <Icon aria-hidden="true" className={cn("size-3 shrink-0", item.tone ? toneColors[item.tone] : "text-fg-3")} />
        ) : null}
        <span className="truncate">{item.label}</span>
      </span>
      <span className={cn("text-base font-medium", dataFont, valueColor(item.tone))}>{item.value}</span>
      {item.detail != null ? <span className="max-w-full truncate text-xs text-fg-3">{item.detail}</span> : null}
    </>
  );
}

/** A row of figure tiles, as many columns as fit at 112 px or more each. */
export function TileRow({ items }: { items: readonly TileItem[] }) {
  return (
    <div
      data-slot="tile-row"
      className="grid shrink-0 grid-cols-[repeat(auto-fill,minmax(112px,1fr))] border-b border-line"
    >
      {items.map((item, index) => {
        const tile = "flex min-w-0 flex-col items-start gap-0.5 border-r border-line-soft px-3 py-2 text-left";
        return item.onClick ? (
          <button
            key={index}
            type="button"
            title={item.title}
            onClick={item.onClick}
            className={cn(tile, "cursor-pointer transition-colors duration-100 hover:bg-hover")}
          >
            <TileContent item={item} />
          </button>
        ) : (
          <div key={index} title={item.title} className={tile}>
            <TileContent item={item} />
          </div>
        );
      })}
    </div>
  );
}
