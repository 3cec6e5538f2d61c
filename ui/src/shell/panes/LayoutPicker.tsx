// The button at the right of the tab strip that chooses how many panes the workspace shows.
import { useRef, useState, type KeyboardEvent } from "react";
import { Button } from "../../kit/Button";
import { cn } from "../../kit/cn";
import { HintKey } from "../../kit/KeyHints";
import { Popover, PopoverContent, PopoverTrigger } from "../../kit/menus";
import { LayoutIcon } from "./LayoutIcon";
import { layoutOrder, layouts, type PaneLayoutId } from "./paneLayout";
import { setLayout, usePaneLayoutStore } from "./paneLayoutStore";

/** A small picture of the layout's panes, the first one highlighted. */
function LayoutPreview({ layout }: { layout: PaneLayoutId }) {
  const { columns, rows, panes } = layouts[layout];
  return (
    <span
      aria-hidden="true"
      className="grid h-9 w-14 gap-0.5"
      style={{ gridTemplateColumns: `repeat(${columns}, 1fr)`, gridTemplateRows: `repeat(${rows}, 1fr)` }}
    >
      {Array.from({ length: panes }, (_, index) => (
        <span key={index} className={cn("rounded-[2px] border", index === 0 ? "border-accent bg-accent/25" : "border-line bg-editor")} />
      ))}
    </span>
  );
}

function LayoutChoices({ current, onChoose }: { current: PaneLayoutId; onChoose: (layout: PaneLayoutId) => void }) {
  const tiles = useRef<(HTMLButtonElement | null)[]>([]);
  // Arrow keys move between the choices, as in any radio group; the current one holds the tab stop.
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    tiles.current[(index + step + layoutOrder.length) % layoutOrder.length]?.focus();
  };
  return (
    <div role="radiogroup" aria-label="Layout" className="grid grid-cols-4 gap-1.5">
      {layoutOrder.map((id, index) => {
        const checked = id === current;
        return (
          <button
            key={id}
            ref={(element) => {
              tiles.current[index] = element;
            }}
            type="button"
            role="radio"
            aria-checked={checked}
            tabIndex={checked ? 0 : -1}
            onClick={() => onChoose(id)}
            onKeyDown={(event) => onKeyDown(event, index)}
            className={cn(
              "flex flex-col items-center gap-1.5 rounded-md border p-1.5 text-xs outline-none",
              "hover:bg-hover focus-visible:outline-2 focus-visible:outline-accent",
              checked ? "border-accent bg-sel-soft text-fg" : "border-line text-fg-2",
            )}
          >
            <LayoutPreview layout={id} />
            <span className="truncate">{layouts[id].label}</span>
            <HintKey>Ctrl Alt {layouts[id].key}</HintKey>
          </button>
        );
      })}
    </div>
  );
}

export function LayoutPicker() {
  const layout = usePaneLayoutStore((state) => state.layout);
  const [open, setOpen] = useState(false);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label="Split the editor"
          title={`Split the editor: ${layouts[layout].label}`}
          data-no-drag=""
        >
          <LayoutIcon layout={layout} className={cn("size-4", layout !== "single" && "text-accent-text")} />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-[316px]">
        <h2 className="mb-2 text-sm font-semibold">Split the editor</h2>
        <LayoutChoices
          current={layout}
          onChoose={(id) => {
            setLayout(id);
            setOpen(false);
          }}
        />
        <p className="mt-2.5 text-xs text-fg-3">
          Up to four panes. The tab you click opens in the focused pane, the one with the blue edge; drag a tab onto any
          pane to put it there.
        </p>
      </PopoverContent>
    </Popover>
  );
}
