import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeNativeBridge } from "./test/fakeNativeBridge";
import { stubResizeObserver } from "./test/resizeObserver";

describe("the interface's entry", () => {
  it("mounts the frame with the welcome screen over the splash, after writing back a stored theme that isn't light as dark and forwarding errors", async () => {
    document.body.innerHTML = '<div id="root"><div id="splash" role="status" aria-label="Loading Velmora"></div></div>';
    localStorage.setItem("velmora-theme", "solarized");
    vi.stubGlobal("innerWidth", 1280);
    // The palette loads when the page is first idle; here at once, so nothing is left to load after the test.
    vi.stubGlobal("requestIdleCallback", (run: () => void) => setTimeout(run, 0));
    vi.stubGlobal("cancelIdleCallback", (handle: number) => clearTimeout(handle));
    // jsdom lays nothing out; the palette's list watches its size and scrolls its chosen item into view.
    stubResizeObserver();
    Element.prototype.scrollIntoView = () => {};
    const native = fakeNativeBridge();
    const saved = { id: "p1", name: "Orders EU", color: null, environment: "staging", summary: "https://orders.eu:15671", readOnly: false, typedConfirmation: false };
    native.invoke.mockImplementation(async (command) => {
      if (command === "list_connection_profiles") return [saved];
      if (command === "secret_backend_info") return { backend: "keyring", warning: null };
      return null;
    });

    await import("./main");

    const welcome = await screen.findByRole("heading", { name: "Velmora" });
    // The saved profiles load at start-up; the welcome screen and the Explorer both list them.
    const welcomeScreen = welcome.closest<HTMLElement>("[data-slot=welcome-screen]")!;
    expect(await within(welcomeScreen).findByRole("button", { name: /Orders EU/ })).toBeInTheDocument();
    expect(within(screen.getByRole("tree", { name: "Clusters" })).getByRole("treeitem", { name: /Orders EU/ })).toBeInTheDocument();
    expect(document.getElementById("splash")).toBeNull();
    expect(document.documentElement).toHaveAttribute("data-theme", "dark");
    expect(localStorage.getItem("velmora-theme")).toBe("dark");
    expect(performance.getEntriesByName("app-mounted", "mark")).toHaveLength(1);

    expect(welcome.closest("[data-slot=welcome-screen]")).not.toBeNull();
    expect(within(document.querySelector<HTMLElement>("[data-slot=toolbar]")!).getByRole("button", { name: "New connection (Ctrl N)" })).toBeInTheDocument();
    const stripe = within(screen.getByRole("navigation", { name: "Tool windows" }));
    expect(stripe.getAllByRole("button").map((button) => button.getAttribute("aria-label"))).toEqual([
      "Explorer",
      "Problems",
      "Import / export connections",
    ]);
    expect(document.querySelector("[data-slot=status-bar]")).toHaveTextContent(/^Workspace/);
    expect(document.body.textContent).not.toMatch(/NaN|undefined/);

    window.dispatchEvent(new ErrorEvent("error", { error: new Error("after the start") }));
    const logged = native.invoke.mock.calls.filter(([command]) => command === "plugin:log|log");
    expect(logged).toEqual([["plugin:log|log", expect.objectContaining({ level: 5, message: expect.stringMatching(/^Uncaught error: Error: after the start/) })]]);

    // Ctrl K opens the quick-open palette the features registered; Escape closes it.
    fireEvent.keyDown(window, { key: "k", code: "KeyK", ctrlKey: true });
    const palette = await screen.findByRole("dialog", { name: "Quick open" });
    fireEvent.keyDown(within(palette).getByRole("combobox"), { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Quick open" })).not.toBeInTheDocument());
    // The first import compiles the whole interface, which on a busy machine takes longer than the default 5 s.
  }, 30_000);
});
