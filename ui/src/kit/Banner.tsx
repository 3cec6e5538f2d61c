import { CircleAlert, Info, TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "./cn";

export type BannerTone = "info" | "warn" | "crit";

const looks: Record<BannerTone, { icon: typeof Info; iconColor: string; background: string }> = {
  info: { icon: Info, iconColor: "text-accent-text", background: "" },
  warn: {
    icon: TriangleAlert,
    iconColor: "text-warn",
    background: "bg-[color-mix(in_srgb,var(--warn)_9%,var(--editor))]",
  },
  crit: {
    icon: CircleAlert,
    iconColor: "text-danger",
    background: "bg-[color-mix(in_srgb,var(--danger)_9%,var(--editor))]",
  },
};

/** A notice under a view's toolbar. Bold parts of the text stand out in the normal text colour. */
export function Banner({ tone, children, actions }: { tone: BannerTone; children?: ReactNode; actions?: ReactNode }) {
  const look = looks[tone];
  const Icon = look.icon;
  return (
    <div
      role={tone === "crit" ? "alert" : "status"}
      data-slot="banner"
      data-tone={tone}
      className={cn(
        "flex min-h-9 shrink-0 items-center gap-2 border-b border-line px-3 py-1.5 text-sm text-fg-2",
        "[&_b]:font-medium [&_b]:text-fg [&_strong]:font-medium [&_strong]:text-fg",
        look.background,
      )}
    >
      <Icon aria-hidden="true" className={cn("size-3.5 shrink-0", look.iconColor)} />
      <div className="min-w-0 flex-1 break-words">{children}</div>
      {actions != null ? <div className="flex shrink-0 items-center gap-2">{actions}</div> : null}
    </div>
  );
}
