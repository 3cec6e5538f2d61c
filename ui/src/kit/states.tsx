import { CircleAlert, LoaderCircle } from "lucide-react";
import type { ComponentType, ReactNode } from "react";
import { Button } from "./Button";

type IconComponent = ComponentType<{ className?: string; "aria-hidden"?: boolean | "true" | "false" }>;

/** What a view shows when it has nothing to list. */
export function EmptyState({
  icon: Icon,
  title,
  children,
  action,
}: {
  icon?: IconComponent;
  title?: ReactNode;
  children?: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div
      data-slot="empty-state"
      className="flex h-full w-full flex-col items-center justify-center gap-2 p-8 text-center"
    >
      {Icon ? <Icon aria-hidden="true" className="size-5 shrink-0 text-fg-3" /> : null}
      {title != null ? <div className="text-base font-medium">{title}</div> : null}
      {children != null ? <div className="max-w-96 text-sm text-fg-3">{children}</div> : null}
      {action}
    </div>
  );
}

export function LoadingState({ label = "Loading…" }: { label?: ReactNode }) {
  return (
    <div
      role="status"
      data-slot="loading-state"
      className="flex h-full w-full items-center justify-center gap-2 text-sm text-fg-3"
    >
      <LoaderCircle aria-hidden="true" className="size-3.5 shrink-0 animate-spin" />
      <span>{label}</span>
    </div>
  );
}

// Views hand over whatever their fetch failed with: a text, an error object or another value.
function textOf(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

export function ErrorState({ error, onRetry }: { error: unknown; onRetry?: () => void }) {
  return (
    <div
      role="alert"
      data-slot="error-state"
      className="flex h-full w-full flex-col items-center justify-center gap-2 p-8 text-center"
    >
      <CircleAlert aria-hidden="true" className="size-5 shrink-0 text-danger" />
      <div className="max-w-md text-sm break-words text-fg-2">{textOf(error)}</div>
      {onRetry ? (
        <Button variant="link" onClick={onRetry}>
          Try again
        </Button>
      ) : null}
    </div>
  );
}
