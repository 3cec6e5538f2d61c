import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";

/** A select of names with a placeholder; the empty value shows the placeholder. */
export function NameSelect({
  value,
  onChange,
  options,
  placeholder,
  label,
  disabled,
  title,
  className,
}: {
  value: string;
  onChange: (value: string) => void;
  options: readonly string[];
  placeholder: string;
  /** The accessible name. */
  label: string;
  disabled?: boolean;
  title?: string;
  className?: string;
}) {
  return (
    <Select value={value} onValueChange={onChange} disabled={disabled}>
      <SelectTrigger size="sm" aria-label={label} title={title} className={className}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent position="popper">
        {options.map((option) => (
          <SelectItem key={option} value={option}>
            {option}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
