/** A dialog's error line, in the danger colour. */
export function DialogError({ error }: { error: string | null }) {
  if (error === null) return null;
  return (
    <p role="alert" className="text-sm text-danger">
      {error}
    </p>
  );
}
