// The view of an admin tab: the connection's section, its code loaded on first use.
import { Settings } from "lucide-react";
import { Suspense } from "react";
import { EmptyState, LoadingState } from "../kit/states";
import { lazyOnce } from "../shell/lazyOnce";
import { adminSectionLabel } from "../shell/tabs/tabTitles";
import type { TabViewProps } from "../shell/tabs/tabViews";
import { adminSectionLoaders, sectionOf } from "./sections";

export default function AdminView({ tab, shown }: TabViewProps) {
  const cid = tab.connection?.id;
  if (!cid) {
    return (
      <EmptyState icon={Settings} title="Admin needs a connection">
        Open it from a connection&apos;s Admin folder.
      </EmptyState>
    );
  }
  const section = sectionOf(tab);
  const loader = adminSectionLoaders[section];
  if (!loader) {
    return (
      <EmptyState icon={Settings} title={adminSectionLabel(section)}>
        This section is not available in this version yet.
      </EmptyState>
    );
  }
  const Section = lazyOnce(loader);
  return (
    <div data-slot="admin-view" data-section={section} className="h-full w-full">
      <Suspense fallback={<LoadingState />}>
        <Section cid={cid} tab={tab} shown={shown} />
      </Suspense>
    </div>
  );
}
