// Where the active tab is: its vhost, then the object, section or view it shows.
import { Boxes } from "lucide-react";
import type { ReactNode } from "react";
import { cn, dataFont } from "../../kit/cn";
import { useWindowWidth } from "../frame/useWindowWidth";
import type { Tab } from "./tab";
import { tabIcon } from "./tabIcons";
import { crumbLabel, namesAnObject } from "./tabTitles";

function Crumb({ current, children }: { current?: boolean; children: ReactNode }) {
  return (
    <li className="flex min-w-0 items-center gap-1.5">
      <span aria-hidden="true" className="text-fg-3 opacity-60">
        /
      </span>
      <span aria-current={current ? "location" : undefined} className={cn("flex min-w-0 items-center gap-1", current ? "text-fg" : "text-fg-2")}>
        {children}
      </span>
    </li>
  );
}

export function Breadcrumb({ tab }: { tab: Tab }) {
  const narrow = useWindowWidth() < 960;
  if (tab.kind === "global" || narrow) return null;
  const Icon = tabIcon(tab);
  return (
    <nav aria-label="Location" className="min-w-0">
      <ol className="flex min-w-0 items-center gap-1.5 text-sm">
        {tab.vhost !== null ? (
          <Crumb>
            <Boxes aria-hidden="true" className="size-3.5 shrink-0 text-fg-3" />
            <span className={cn(dataFont, "truncate text-xs")}>{tab.vhost}</span>
          </Crumb>
        ) : null}
        <Crumb current>
          <Icon aria-hidden="true" className="size-3.5 shrink-0 text-fg-3" />
          <span className={cn("truncate", namesAnObject(tab) && cn(dataFont, "text-xs"))}>{crumbLabel(tab)}</span>
        </Crumb>
      </ol>
    </nav>
  );
}
