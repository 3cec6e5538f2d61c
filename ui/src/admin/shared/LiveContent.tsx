import type { ReactNode } from "react";
import { ErrorState, LoadingState } from "../../kit/states";

/**
 * A section's content by the state of its live entry: the error with a retry while there is no data,
 * loading until the first answer, then the children; older data stays shown through a failed poll.
 */
export function LiveContent({
  hasData,
  error,
  onRetry,
  children,
}: {
  hasData: boolean;
  error: string | null;
  onRetry: () => void;
  children: () => ReactNode;
}) {
  if (!hasData && error !== null) return <ErrorState error={error} onRetry={onRetry} />;
  if (!hasData) return <LoadingState />;
  return <>{children()}</>;
}
