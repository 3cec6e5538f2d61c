import { TriangleAlert } from "lucide-react";

/** A strip across a side panel that says something is wrong beyond the panel's own content. */
export function PanelWarning({ text }: { text: string }) {
  return (
    <div role="alert" data-slot="panel-warning" className="flex shrink-0 items-start gap-2 border-b border-line bg-warn/10 px-3 py-1.5 text-xs text-fg-2">
      <TriangleAlert aria-hidden="true" className="mt-px size-3.5 shrink-0 text-warn" />
      <span className="min-w-0 break-words">{text}</span>
    </div>
  );
}
