import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useEffect } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useUiStore } from "../uiStore";
import { registerFeatureSources } from "./featureSources";
import { SidePanelHost } from "./SidePanelHost";

const mounts = vi.hoisted(() => ({ explorer: 0, problems: 0, problemsLoads: 0 }));
const problemsLoaded = vi.hoisted(() => {
  let release!: () => void;
  const ready = new Promise<void>((resolve) => (release = resolve));
  return { ready, release };
});

function Explorer() {
  useEffect(() => {
    mounts.explorer += 1;
  }, []);
  return <input aria-label="Search the explorer" />;
}

function ProblemsPanel() {
  useEffect(() => {
    mounts.problems += 1;
  }, []);
  return <p>problems panel</p>;
}

registerFeatureSources({
  explorer: Explorer,
  problems: async () => {
    mounts.problemsLoads += 1;
    await problemsLoaded.ready;
    return { default: ProblemsPanel };
  },
});

const initialUi = useUiStore.getState();
const setSidePanel = (panel: "explorer" | "problems" | null) => act(() => useUiStore.getState().setSidePanel(panel));

describe("SidePanelHost", () => {
  beforeEach(() => useUiStore.setState(initialUi, true));

  it("keeps the Explorer mounted across panel switches, and mounts the Problems panel only while chosen", async () => {
    render(<SidePanelHost />);
    const search = screen.getByRole("textbox", { name: "Search the explorer" });
    await userEvent.setup().type(search, "orders");

    setSidePanel("problems");
    expect(screen.queryByRole("textbox", { name: "Search the explorer" })).toBeNull();
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    await act(async () => problemsLoaded.release());
    expect(await screen.findByText("problems panel")).toBeInTheDocument();

    setSidePanel("explorer");
    expect(screen.queryByText("problems panel")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Search the explorer" })).toHaveValue("orders");

    setSidePanel("problems");
    expect(await screen.findByText("problems panel")).toBeInTheDocument();
    setSidePanel(null);
    expect(screen.queryByText("problems panel")).toBeNull();
    expect(screen.queryByRole("textbox", { name: "Search the explorer" })).toBeNull();

    expect(mounts).toEqual({ explorer: 1, problems: 2, problemsLoads: 1 });
  });
});
