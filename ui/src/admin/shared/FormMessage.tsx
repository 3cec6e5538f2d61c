/** The message under a dialog's form that stopped its submit, or nothing. */
export function FormMessage({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <p role="alert" className="rounded-md bg-danger/10 px-3 py-2 text-sm break-words whitespace-pre-line text-danger">
      {message}
    </p>
  );
}
