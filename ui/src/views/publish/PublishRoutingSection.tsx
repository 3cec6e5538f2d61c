import { RefreshCw } from "lucide-react";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { SectionBar } from "../../kit/SectionBar";
import { bindingKeyLabel, type Route, type RoutingBinding } from "../../data/routing";

export interface PublishRoutingSectionProps {
  /** Null until the routing data has arrived. */
  routes: Route[] | null;
  /** Exchange name to type, for the binding labels. */
  types: ReadonlyMap<string, string>;
  /** Nothing routes, but an alternate exchange may take the message. */
  alternate: boolean;
  loading: boolean;
  /** The routing data's fetch error while there is no data. */
  error: string | null;
  onRefresh: () => void;
}

const sourceType = (types: ReadonlyMap<string, string>, binding: RoutingBinding) =>
  binding.source === "" ? "direct" : types.get(binding.source);

/** Where the message being composed will land, as predicted from the bindings. */
export function PublishRoutingSection({ routes, types, alternate, loading, error, onRefresh }: PublishRoutingSectionProps) {
  return (
    <section aria-label="Routing" data-slot="publish-routing">
      <SectionBar
        actions={
          <Button variant="ghost" size="icon-xs" aria-label="Refresh routing" title="Reload bindings" onClick={onRefresh}>
            <RefreshCw aria-hidden="true" className={cn(loading && "animate-spin")} />
          </Button>
        }
      >
        Routing
      </SectionBar>
      <div className="px-3 pb-2 text-sm">
        {error !== null && routes === null ? <p className="text-danger">{error}</p> : null}
        {routes !== null ? (
          <>
            <p data-slot="routing-summary" className="py-1 text-fg-2">
              Delivered to {routes.length} {routes.length === 1 ? "queue" : "queues"}
            </p>
            {routes.length === 0 ? (
              <p data-slot="routing-warning" className="text-warn">
                {alternate
                  ? "No binding matches. Alternate exchanges aren't followed here: the exchange's alternate exchange may take the message."
                  : "Unroutable: no binding matches. The broker drops the message."}
              </p>
            ) : (
              <ul>
                {routes.map((route) => (
                  <li key={route.queue} data-slot="route" className="flex h-[26px] items-center gap-2">
                    <span className={cn(dataFont, "min-w-0 flex-1 truncate text-[12px]")}>{route.queue}</span>
                    <span className={cn(dataFont, "shrink-0 truncate text-[11px] text-fg-3")}>
                      {route.via.map((binding) => bindingKeyLabel(binding, sourceType(types, binding))).join(" → ")}
                    </span>
                  </li>
                ))}
              </ul>
            )}
          </>
        ) : null}
      </div>
    </section>
  );
}
