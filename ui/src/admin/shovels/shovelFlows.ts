import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { runAdminChange } from "../shared/runAdminChange";
import type { ShovelRow } from "./shovelRows";

/** Restarts a running shovel at once, without asking. */
export function restartShovel(connectionId: string, row: ShovelRow): Promise<boolean> {
  return runAdminChange(
    connectionId,
    () => brokerApi(connectionId).del(apiPaths.shovelRestart(row.vhost, row.name)),
    "Shovel restarted",
    `${row.name} on ${row.vhost}`,
  );
}

/** Asks with the name as guard, then deletes the stored shovel; answers whether it was deleted. */
export async function confirmAndDeleteShovel(connectionId: string, row: ShovelRow): Promise<boolean> {
  const asked = await confirmDestructive(connectionId, {
    title: `Delete shovel ${row.name}`,
    message: `${row.name} in ${row.vhost} stops moving messages and is removed. Messages already moved stay where they are.`,
    confirmLabel: "Delete shovel",
    guard: row.name,
  });
  if (!asked) return false;
  const path = apiPaths.parameter("shovel", row.vhost, row.name);
  return runAdminChange(connectionId, () => brokerApi(connectionId).del(path), "Shovel deleted", `${row.name} on ${row.vhost}`);
}
