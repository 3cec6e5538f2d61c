// Stands where a kind's view goes until that view lands: the tab's icon, title and connection.
import { EmptyState } from "../../kit/states";
import { tabIcon } from "./tabIcons";
import type { TabViewProps } from "./tabViews";
import { tabSubtitle, tabTitle } from "./tabTitles";

export function TabPlaceholder({ tab, shown, active }: TabViewProps) {
  return (
    <div
      data-slot="tab-placeholder"
      data-kind={tab.kind}
      data-shown={shown}
      data-active={active}
      className="h-full w-full"
    >
      <EmptyState icon={tabIcon(tab)} title={tabTitle(tab)}>
        {tabSubtitle(tab)}
      </EmptyState>
    </div>
  );
}
