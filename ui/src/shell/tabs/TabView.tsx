// A tab's view: loaded on first use, inside its own error box, told whether it is shown and active.
import { memo, Suspense, useMemo, type ComponentType, type LazyExoticComponent } from "react";
import { LoadingState } from "../../kit/states";
import { TabErrorBoundary } from "../errors/TabErrorBoundary";
import { lazyOnce } from "../lazyOnce";
import type { TabKind } from "./tab";
import { TabPlaceholder } from "./TabPlaceholder";
import { tabViewSource, type TabViewProps } from "./tabViews";
import { TabVisibilityContext } from "./tabVisibility";

type View = ComponentType<TabViewProps> | LazyExoticComponent<ComponentType<TabViewProps>>;

// Looked up at each render, so a view registered after this module loaded is still found.
function viewOf(kind: TabKind): View {
  const source = tabViewSource(kind);
  return source ? lazyOnce(source) : TabPlaceholder;
}

/** Re-renders only when the tab or one of the two flags changes. */
export const TabView = memo(function TabView({ tab, shown, active }: TabViewProps) {
  const View = viewOf(tab.kind);
  const visibility = useMemo(() => ({ shown, active }), [shown, active]);
  return (
    <TabVisibilityContext.Provider value={visibility}>
      <TabErrorBoundary>
        <Suspense fallback={<LoadingState />}>
          <View tab={tab} shown={shown} active={active} />
        </Suspense>
      </TabErrorBoundary>
    </TabVisibilityContext.Provider>
  );
});
