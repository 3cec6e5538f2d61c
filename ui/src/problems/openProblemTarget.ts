// Opens the tab that shows a problem's object.
import { openTab } from "../shell/tabs/openTab";
import type { ProblemTarget } from "./problemRules";

export function openProblemTarget(connectionId: string, target: ProblemTarget): void {
  switch (target.kind) {
    case "queue":
      openTab(connectionId, { kind: "queue", vhost: target.vhost, name: target.name, view: target.view });
      return;
    case "nodes":
      openTab(connectionId, { kind: "nodes", focus: target.focus });
      return;
    case "overview":
      openTab(connectionId, { kind: "overview" });
  }
}
