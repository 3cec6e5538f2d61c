import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";

/** A select of labelled values, for choices whose values are not what they show. */
export function ChoiceSelect<T extends string>({
  label,
  value,
  onChange,
  options,
  placeholder,
  className = "w-full",
}: {
  /** The accessible name. */
  label: string;
  value: T | "";
  onChange: (value: T) => void;
  options: readonly { value: T; label: string }[];
  placeholder?: string;
  className?: string;
}) {
  return (
    <Select value={value} onValueChange={(next) => onChange(next as T)}>
      <SelectTrigger size="sm" aria-label={label} className={className}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent position="popper">
        {options.map((option) => (
          <SelectItem key={option.value} value={option.value}>
            {option.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
