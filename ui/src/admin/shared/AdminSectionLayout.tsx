import type { ReactNode } from "react";

/** The frame of every section: its toolbar, an optional notice, then the content beside the inspector. */
export function AdminSectionLayout({
  toolbar,
  notice,
  inspector,
  children,
}: {
  toolbar: ReactNode;
  notice?: ReactNode;
  inspector?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div data-slot="admin-section" className="flex h-full min-h-0 w-full flex-col">
      {toolbar}
      {notice}
      <div className="flex min-h-0 flex-1">
        <div className="flex min-h-0 min-w-0 flex-1 flex-col">{children}</div>
        {inspector}
      </div>
    </div>
  );
}
