import { Cable, Lock, Network, Server, Settings2, ShieldCheck, type LucideIcon } from "lucide-react";
import type { KeyboardEvent } from "react";
import { cn } from "../kit/cn";
import { formSections, type FormSectionId } from "./formSections";

const sectionIcons: Record<FormSectionId, LucideIcon> = {
  general: Server,
  tls: Lock,
  amqp: Cable,
  ssh: Network,
  safety: ShieldCheck,
  advanced: Settings2,
};

export const sectionTabId = (id: FormSectionId) => `conn-section-${id}`;
export const sectionPanelId = "conn-section-panel";

/** The vertical list of the form's sections; arrows, Home and End move between them. */
export function SectionNav({
  section,
  badges,
  onSelect,
}: {
  section: FormSectionId;
  badges: Partial<Record<FormSectionId, string>>;
  onSelect: (section: FormSectionId) => void;
}) {
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const current = formSections.findIndex((entry) => entry.id === section);
    const last = formSections.length - 1;
    const target =
      event.key === "ArrowDown"
        ? (current + 1) % formSections.length
        : event.key === "ArrowUp"
          ? (current + last) % formSections.length
          : event.key === "Home"
            ? 0
            : event.key === "End"
              ? last
              : null;
    if (target === null) return;
    event.preventDefault();
    const id = formSections[target].id;
    onSelect(id);
    document.getElementById(sectionTabId(id))?.focus();
  };

  return (
    <div
      role="tablist"
      aria-label="Connection settings"
      aria-orientation="vertical"
      onKeyDown={onKeyDown}
      className="flex flex-col gap-0.5 border-r border-line bg-panel p-2"
    >
      {formSections.map((entry) => {
        const Icon = sectionIcons[entry.id];
        const selected = entry.id === section;
        const badge = badges[entry.id];
        return (
          <button
            key={entry.id}
            id={sectionTabId(entry.id)}
            type="button"
            role="tab"
            aria-selected={selected}
            aria-controls={sectionPanelId}
            tabIndex={selected ? 0 : -1}
            onClick={() => onSelect(entry.id)}
            className={cn(
              "flex h-8 items-center gap-2 rounded-md px-2.5 text-left text-base text-fg-2 outline-none hover:bg-hover hover:text-fg",
              "focus-visible:outline-2 focus-visible:outline-offset-[-2px] focus-visible:outline-accent",
              selected ? "bg-sel-soft text-fg" : null,
            )}
          >
            <Icon aria-hidden="true" className="size-4 shrink-0" />
            <span className="min-w-0 flex-1 truncate">{entry.label}</span>
            {badge ? (
              <span data-slot="section-badge" className="shrink-0 rounded-sm bg-fg/8 px-1.5 text-[11px] text-fg-3">
                {badge}
              </span>
            ) : null}
          </button>
        );
      })}
    </div>
  );
}
