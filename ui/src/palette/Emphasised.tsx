import { emphasisParts } from "./emphasis";

/** A label with the query's first occurrence emphasised; the text is rendered as text, never as markup. */
export function Emphasised({ text, query }: { text: string; query: string }) {
  const parts = emphasisParts(text, query);
  if (!parts) return <>{text}</>;
  return (
    <>
      {parts.before}
      <mark data-slot="match" className="bg-transparent font-semibold text-accent-text">
        {parts.match}
      </mark>
      {parts.after}
    </>
  );
}
