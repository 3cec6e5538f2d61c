// A tab's view: loaded on first use, inside its own error box, told whether it is shown and active.
import { lazy, memo, Suspense, useMemo, type ComponentType, type LazyExoticComponent } from "react";
import { LoadingState } from "../../kit/states";
import { TabErrorBoundary } from "../errors/TabErrorBoundary";
import type { TabKind } from "./tab";
import { TabPlaceholder } from "./TabPlaceholder";
import { tabViewSources, type TabViewProps } from "./tabViews";
import { TabVisibilityContext } from "./tabVisibility";

type View = ComponentType<TabViewProps> | LazyExoticComponent<ComponentType<TabViewProps>>;

// One lazy component per kind, made on first use, so a view's code loads once.
const views = new Map<TabKind, View>();

function viewOf(kind: TabKind): View {
  let view = views.get(kind);
  if (!view) {
    const source = tabViewSources[kind];
    view = source ? lazy(source) : TabPlaceholder;
    views.set(kind, view);
  }
  return view;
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
