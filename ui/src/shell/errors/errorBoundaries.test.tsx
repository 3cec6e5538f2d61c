import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeNativeBridge } from "../../test/fakeNativeBridge";
import { RootErrorBoundary } from "./RootErrorBoundary";
import { TabErrorBoundary } from "./TabErrorBoundary";

// A view that throws what it is given for as long as `failing.value` is set.
const failing: { value: unknown } = { value: undefined };
function Flaky() {
  if (failing.value !== undefined) throw failing.value;
  return <p>view content</p>;
}

function named(name: string, message: string) {
  const error = new Error(message);
  error.name = name;
  return error;
}

function logged(native: ReturnType<typeof fakeNativeBridge>) {
  return native.invoke.mock.calls
    .filter(([command]) => command === "plugin:log|log")
    .map(([, args]) => (args as { level: number; message: string }).message);
}

describe("error screens", () => {
  beforeEach(() => {
    failing.value = undefined;
    // React reports caught render errors on the console as well; that is not what is tested here.
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  describe("TabErrorBoundary", () => {
    it.each([
      { thrown: new TypeError("rows is undefined"), text: "This view hit an error: rows is undefined" },
      { thrown: "queue vanished", text: "This view hit an error: queue vanished" },
      { thrown: named("AbortError", ""), text: "This view hit an error: AbortError" },
      { thrown: { status: 500 }, text: 'This view hit an error: {"status":500}' },
    ])("shows $text in place of the view and logs a View crash", ({ thrown, text }) => {
      const native = fakeNativeBridge();
      failing.value = thrown;
      render(
        <>
          <TabErrorBoundary>
            <Flaky />
          </TabErrorBoundary>
          <p>other tab</p>
        </>,
      );
      expect(screen.getByRole("alert")).toHaveTextContent(text);
      expect(screen.getByText("other tab")).toBeInTheDocument();
      const lines = logged(native);
      expect(lines).toHaveLength(1);
      expect(lines[0]).toMatch(/^View crash: /);
      expect(lines[0]).toContain("at Flaky");
      expect(native.invoke.mock.calls[0][1]).toMatchObject({ level: 5 });
    });

    it("renders the view again on Try again, and logs again when it throws again", async () => {
      const native = fakeNativeBridge();
      failing.value = new Error("first");
      render(
        <TabErrorBoundary>
          <Flaky />
        </TabErrorBoundary>,
      );
      const user = userEvent.setup();
      await user.click(screen.getByRole("button", { name: "Try again" }));
      expect(screen.getByRole("alert")).toHaveTextContent("This view hit an error: first");
      expect(logged(native)).toHaveLength(2);

      failing.value = undefined;
      await user.click(screen.getByRole("button", { name: "Try again" }));
      expect(screen.getByText("view content")).toBeInTheDocument();
      expect(screen.queryByRole("alert")).toBeNull();
    });
  });

  describe("RootErrorBoundary", () => {
    function renderRoot() {
      return render(
        <RootErrorBoundary>
          <Flaky />
        </RootErrorBoundary>,
      );
    }

    it("shows the error screen and logs a Render crash", () => {
      const native = fakeNativeBridge();
      failing.value = new RangeError("too many panes");
      renderRoot();
      const alert = screen.getByRole("alert");
      expect(screen.getByRole("heading", { name: "Something went wrong" })).toBeInTheDocument();
      expect(alert).toHaveTextContent(
        "Velmora hit an error it couldn't recover from, and wrote it to the log. Try again, or reload the window if that doesn't help.",
      );
      expect(alert.querySelector("pre")).toHaveTextContent("too many panes");
      expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(["Try again", "Reload window", "Open logs folder"]);
      expect(logged(native)).toEqual([expect.stringMatching(/^Render crash: RangeError: too many panes\n/)]);
    });

    it("names the error when its message is empty", () => {
      fakeNativeBridge();
      failing.value = named("QuotaExceededError", "");
      renderRoot();
      expect(screen.getByRole("alert").querySelector("pre")).toHaveTextContent(/^QuotaExceededError$/);
    });

    it("shows a failure to open the log folder below the buttons, and clears it when opening works", async () => {
      const native = fakeNativeBridge();
      failing.value = new Error("boom");
      renderRoot();
      const failure = "io error: couldn't open the logs folder (/home/u/.local/state/com.tarnweld.velmora/logs): no handler";
      native.invoke.mockImplementation(async (command) => {
        if (command === "open_log_dir") throw failure;
        return null;
      });
      const user = userEvent.setup();
      await user.click(screen.getByRole("button", { name: "Open logs folder" }));
      expect(await screen.findByText(failure)).toBeInTheDocument();
      expect(native.invoke).toHaveBeenCalledWith("open_log_dir", {});

      native.invoke.mockResolvedValue(null);
      await user.click(screen.getByRole("button", { name: "Open logs folder" }));
      await vi.waitFor(() => expect(screen.queryByText(failure)).toBeNull());
    });

    it("renders the application again on Try again", async () => {
      fakeNativeBridge();
      failing.value = new Error("once");
      renderRoot();
      failing.value = undefined;
      await userEvent.setup().click(screen.getByRole("button", { name: "Try again" }));
      expect(screen.getByText("view content")).toBeInTheDocument();
    });

    it("reloads the window on Reload window", async () => {
      fakeNativeBridge();
      const reload = vi.fn();
      vi.stubGlobal("location", { ...window.location, reload });
      failing.value = new Error("stuck");
      renderRoot();
      await userEvent.setup().click(screen.getByRole("button", { name: "Reload window" }));
      expect(reload).toHaveBeenCalledOnce();
    });
  });
});
