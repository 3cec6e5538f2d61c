import { useEffect } from "react";
import { installContextMenuSuppression } from "./contextMenuSuppression";

/** Suppresses the browser's context menu outside text fields and selected text while mounted. */
export function useContextMenuSuppression(): void {
  useEffect(() => installContextMenuSuppression(), []);
}
