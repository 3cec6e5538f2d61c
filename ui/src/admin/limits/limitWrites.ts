// Setting and clearing one limit, with the toasts every place that does it shows.
import { brokerApi } from "../../data/brokerApi";
import { runAdminChange } from "../shared/runAdminChange";
import { limitPath, type LimitScope } from "./limitRows";

/** The body of PUT vhost-limits/… or user-limits/…. */
export function limitBody(value: number): { value: number } {
  return { value };
}

export function setLimit(connectionId: string, scope: LimitScope, target: string, limit: string, value: number): Promise<boolean> {
  return runAdminChange(
    connectionId,
    () => brokerApi(connectionId).put(limitPath(scope, target, limit), limitBody(value)),
    "Limit set",
    `${target} ${limit} = ${value}`,
  );
}

export function clearLimit(connectionId: string, scope: LimitScope, target: string, limit: string): Promise<boolean> {
  return runAdminChange(connectionId, () => brokerApi(connectionId).del(limitPath(scope, target, limit)), "Limit cleared", `${target} ${limit}`);
}
