import { FolderOpen, X } from "lucide-react";
import { open } from "../platform/dialog";
import { Button } from "../kit/Button";
import { Input } from "../kit/Input";

/** A file path chosen in the native open dialog; the path itself can't be typed. */
export function FilePicker({
  id,
  value,
  placeholder,
  disabled,
  onChange,
}: {
  id: string;
  value: string | null;
  placeholder: string;
  disabled?: boolean;
  onChange: (path: string | null) => void;
}) {
  const choose = async () => {
    const chosen = await open({ multiple: false, directory: false, defaultPath: value ?? undefined });
    if (typeof chosen === "string") onChange(chosen);
  };
  return (
    <div className="flex items-center gap-1.5">
      <Input id={id} readOnly value={value ?? ""} placeholder={placeholder} title={value ?? undefined} disabled={disabled} />
      {value !== null ? (
        <Button type="button" variant="ghost" size="icon" aria-label="Clear file" title="Clear" disabled={disabled} onClick={() => onChange(null)}>
          <X aria-hidden="true" />
        </Button>
      ) : null}
      <Button type="button" disabled={disabled} onClick={() => void choose()}>
        <FolderOpen aria-hidden="true" />
        Choose file...
      </Button>
    </div>
  );
}
