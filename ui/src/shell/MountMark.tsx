import { useEffect } from "react";

export const mountMarkName = "app-mounted";

/** Sets the performance mark "app-mounted" once, after the interface first mounted. Renders nothing. */
export function MountMark() {
  useEffect(() => {
    if (performance.getEntriesByName(mountMarkName, "mark").length === 0) performance.mark(mountMarkName);
  }, []);
  return null;
}
