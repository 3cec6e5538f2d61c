import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { TooltipProvider } from "../../kit/menus";
import { useConnectionsStore, type UiSession } from "../../data/connectionsStore";
import { Toolbar } from "./Toolbar";

const profile = (id: string): ConnectionSummary => ({
  id,
  name: id,
  color: null,
  environment: "development",
  summary: `http://${id}:15672`,
  readOnly: false,
  typedConfirmation: false,
});

const session = (connectionId: string): UiSession => ({
  connectionId,
  sessionId: `s-${connectionId}`,
  serverVersion: null,
  managementVersion: null,
  clusterName: null,
  erlangVersion: null,
  user: "guest",
  tags: [],
  readOnly: false,
  amqp: false,
});

const initialConnections = useConnectionsStore.getState();

function connectAllButton(state: { profiles: string[]; connected?: string[]; connecting?: string[] }) {
  useConnectionsStore.setState({
    profiles: state.profiles.map(profile),
    sessions: Object.fromEntries((state.connected ?? []).map((id) => [id, session(id)])),
    connecting: Object.fromEntries((state.connecting ?? []).map((id) => [id, true as const])),
  });
  render(
    <TooltipProvider>
      <Toolbar />
    </TooltipProvider>,
  );
  return screen.getByRole("button", { name: /^Connect all|^Every connection/ });
}

describe("Toolbar's Connect all", () => {
  beforeEach(() => useConnectionsStore.setState(initialConnections, true));

  it.each([
    { case: "nothing connected", profiles: ["a", "b", "c"], connected: [], connecting: [], label: "Connect all (3 not connected)" },
    { case: "one connected", profiles: ["a", "b", "c"], connected: ["a"], connecting: [], label: "Connect all (2 not connected)" },
    { case: "one connected, one connecting", profiles: ["a", "b", "c", "d"], connected: ["a"], connecting: ["b"], label: "Connect all (2 not connected)" },
    { case: "many", profiles: Array.from({ length: 1200 }, (_, index) => `p${index}`), connected: [], connecting: [], label: "Connect all (1,200 not connected)" },
  ])("counts neither connected profiles nor connects under way: $case", (state) => {
    const button = connectAllButton(state);
    expect(button).toHaveAccessibleName(state.label);
    expect(button).toBeEnabled();
  });

  it.each([
    { case: "all connected", profiles: ["a", "b"], connected: ["a", "b"], connecting: [] },
    { case: "the rest connecting", profiles: ["a", "b"], connected: ["a"], connecting: ["b"] },
    { case: "no profiles", profiles: [], connected: [], connecting: [] },
  ])("is disabled and says every connection is connected: $case", (state) => {
    const button = connectAllButton(state);
    expect(button).toHaveAccessibleName("Every connection is connected");
    expect(button).toBeDisabled();
  });
});
