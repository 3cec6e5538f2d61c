import { useState, type KeyboardEvent } from "react";
import { cn, dataFont } from "../../kit/cn";
import { knownUserTags } from "./constants";
import { addTypedTag, tagChips, toggleTag } from "./tagList";

/** Toggle chips for the known and the present tags, and a field for a tag of one's own. */
export function TagEditor({
  value,
  onChange,
  suggestions = knownUserTags,
  disabled = false,
  title,
}: {
  value: readonly string[];
  onChange: (tags: string[]) => void;
  suggestions?: readonly string[];
  disabled?: boolean;
  /** Tooltip of the disabled controls. */
  title?: string;
}) {
  const [text, setText] = useState("");
  const commit = () => {
    const next = addTypedTag(value, text);
    if (next !== value) onChange([...next]);
    setText("");
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    // The tag is the field's: Enter must not submit the form around it.
    event.preventDefault();
    event.stopPropagation();
    commit();
  };
  return (
    <div data-slot="tag-editor" className="flex flex-wrap items-center gap-1.5">
      {tagChips(value, suggestions).map((tag) => {
        const on = value.includes(tag);
        return (
          <button
            key={tag}
            type="button"
            aria-pressed={on}
            disabled={disabled}
            title={disabled ? title : undefined}
            onClick={() => onChange(toggleTag(value, tag))}
            className={cn(
              "h-6 rounded-full border px-2.5 text-xs transition-colors duration-100 outline-none",
              "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent",
              "disabled:pointer-events-none disabled:opacity-45",
              dataFont,
              on ? "border-accent bg-accent/15 text-accent-text" : "border-field-line text-fg-2 hover:bg-hover",
            )}
          >
            {tag}
          </button>
        );
      })}
      <input
        type="text"
        value={text}
        disabled={disabled}
        title={disabled ? title : undefined}
        placeholder="custom tag"
        aria-label="Custom tag"
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={commit}
        className={cn(
          "h-6 w-28 rounded-md border border-field-line bg-field px-2 text-xs text-fg outline-none",
          "placeholder:font-sans placeholder:text-fg-3 focus-visible:border-accent disabled:opacity-50",
          dataFont,
        )}
      />
    </div>
  );
}
