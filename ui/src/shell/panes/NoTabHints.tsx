// What the single pane shows while sessions are open but no tab is.
import { Fragment } from "react";
import { Kbd } from "../../kit/KeyHints";

const hints: readonly { label: string; keys?: readonly string[]; text?: string }[] = [
  { label: "Go to a queue, exchange or action", keys: ["Ctrl", "K"] },
  { label: "Open a vhost's queues", text: "click it in the Explorer" },
  { label: "New connection", keys: ["Ctrl", "N"] },
  { label: "Toggle the Explorer", keys: ["Ctrl", "B"] },
];

export function NoTabHints() {
  return (
    <div data-slot="no-tab-hints" className="flex h-full w-full items-center justify-center bg-editor p-8">
      <dl className="grid grid-cols-[auto_auto] items-center gap-x-6 gap-y-3 text-sm">
        {hints.map((hint) => (
          <Fragment key={hint.label}>
            <dt className="text-right text-fg-2">{hint.label}</dt>
            <dd className="flex items-center gap-1 text-fg-3">
              {hint.keys ? hint.keys.map((key) => <Kbd key={key}>{key}</Kbd>) : hint.text}
            </dd>
          </Fragment>
        ))}
      </dl>
    </div>
  );
}
