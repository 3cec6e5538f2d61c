// The Shovels section's live entry: the running shovels and the stored definitions at once, or null
// when the broker answers that the shovel plugin's paths are not there.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { isNotFoundError } from "../shared/text";
import type { ShovelDefinition, ShovelsData, ShovelStatus } from "./shovelRows";

export function shovelsKey(connectionId: string): string {
  return `${connectionId}:admin:shovels`;
}

export async function fetchShovelsData(connectionId: string): Promise<ShovelsData | null> {
  const api = brokerApi(connectionId);
  try {
    const [statuses, definitions] = await Promise.all([
      api.get<ShovelStatus[]>(apiPaths.shovels()),
      api.get<ShovelDefinition[]>(apiPaths.parameters("shovel")),
    ]);
    return { statuses: Array.isArray(statuses) ? statuses : [], definitions: Array.isArray(definitions) ? definitions : [] };
  } catch (error) {
    if (isNotFoundError(errorText(error))) return null;
    throw error;
  }
}
