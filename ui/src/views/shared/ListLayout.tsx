import type { ReactNode } from "react";

/** A list view's frame: toolbar, banners and count strip, then the list beside its inspector. */
export function ListLayout({
  slot,
  toolbar,
  banners,
  count,
  inspector,
  children,
}: {
  slot: string;
  toolbar: ReactNode;
  banners?: ReactNode;
  count?: ReactNode;
  inspector?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div data-slot={slot} className="flex h-full min-h-0 w-full flex-col">
      {toolbar}
      {banners}
      {count}
      <div className="flex min-h-0 flex-1 border-t border-line">
        <div className="flex min-h-0 min-w-0 flex-1 flex-col">{children}</div>
        {inspector}
      </div>
    </div>
  );
}
