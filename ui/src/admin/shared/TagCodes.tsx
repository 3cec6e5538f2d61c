import { CodeTag } from "../../kit/CodeTag";
import { MissingValue } from "../../kit/ToneLabel";

/** Tags as a row of code tags; the dash when there are none. */
export function TagCodes({ tags }: { tags: readonly string[] }) {
  if (tags.length === 0) return <MissingValue />;
  return (
    <span className="inline-flex gap-1">
      {tags.map((tag) => (
        <CodeTag key={tag}>{tag}</CodeTag>
      ))}
    </span>
  );
}
