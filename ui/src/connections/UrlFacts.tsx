import { CircleAlert } from "lucide-react";
import { dataFont, cn } from "../kit/cn";
import { readManagementUrl } from "./managementUrl";

/** What the form reads from the management URL as it is typed, or why it can't read it. */
export function UrlFacts({ text }: { text: string }) {
  const reading = readManagementUrl(text);
  if (reading === null) return null;
  if ("error" in reading) {
    return (
      <p role="alert" className="flex items-center gap-1.5 text-xs text-danger">
        <CircleAlert aria-hidden="true" className="size-3.5 shrink-0" />
        {reading.error}
      </p>
    );
  }
  return (
    <ul aria-label="Read from the URL" className="flex flex-wrap gap-1.5">
      {reading.facts.map((fact) => (
        <li key={fact.label} className="inline-flex items-center gap-1 rounded-sm bg-fg/6 px-1.5 py-0.5 text-xs text-fg-2">
          {fact.label}
          {fact.value !== null ? <b className={cn(dataFont, "text-[11px] font-semibold text-fg")}>{fact.value}</b> : null}
          {fact.words ? <span>{fact.words}</span> : null}
        </li>
      ))}
    </ul>
  );
}
