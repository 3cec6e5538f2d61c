import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import LimitsSection from "./LimitsSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker(
    {
      "GET vhost-limits": [{ vhost: "billing", value: { "max-queues": 0 } }],
      "GET user-limits": new Refusal("Not Found"),
      "GET vhosts?columns=name": [{ name: "billing" }, { name: "/" }],
      "GET users?columns=name": [{ name: "bob" }, { name: "alice" }],
      ...routes,
    },
    options,
  );
}

async function showLimits() {
  renderWithConfirm(<LimitsSection cid="c1" tab={adminTab("limits")} shown />);
  await screen.findByRole("grid", { name: "Limits" });
  return userEvent.setup();
}

async function choose(user: ReturnType<typeof userEvent.setup>, label: string, option: string) {
  screen.getByRole("combobox", { name: label }).focus();
  await user.keyboard("{Enter}");
  await user.click(await screen.findByRole("option", { name: option }));
}

afterEach(() => dropLive(""));

describe("LimitsSection", () => {
  it("lists a limit of 0, and a failed user-limit list as none", async () => {
    broker();
    await showLimits();
    const row = (await screen.findByText("max-queues")).closest("tr")!;
    expect(row).toHaveTextContent("vhost");
    expect(row).toHaveTextContent("billing");
    expect(within(row).getByRole("spinbutton", { name: "billing max-queues" })).toHaveValue(0);
    expect(screen.getByText("1 set")).toBeInTheDocument();
  });

  it.each([
    ["-2", false],
    ["1.5", false],
    ["0", false],
    ["-1", true],
  ])("with %j in the row the Set button is enabled: %s", async (text, enabled) => {
    broker();
    const user = await showLimits();
    const field = await screen.findByRole("spinbutton", { name: "billing max-queues" });
    await user.clear(field);
    await user.type(field, text);
    const set = within(field.closest("tr")!).getByRole("button", { name: "Set" });
    expect(set.hasAttribute("disabled")).toBe(!enabled);
  });

  it("changes and clears a limit in its row without asking", async () => {
    const fake = broker();
    const user = await showLimits();
    const field = await screen.findByRole("spinbutton", { name: "billing max-queues" });
    await user.clear(field);
    await user.type(field, "5{Enter}");
    await waitFor(() => expect(fake.writes()).toEqual([["PUT vhost-limits/billing/max-queues", { value: 5 }]]));
    expect(toast.success).toHaveBeenCalledWith("Limit set", { description: "billing max-queues = 5" });
    await user.click(within(field.closest("tr")!).getByRole("button", { name: "Clear" }));
    await waitFor(() => expect(fake.writes()).toContainEqual(["DELETE vhost-limits/billing/max-queues", null]));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(toast.success).toHaveBeenCalledWith("Limit cleared", { description: "billing max-queues" });
  });

  it("sets a new user limit from the bar, which resets the limit when the scope changes", async () => {
    const fake = broker();
    const user = await showLimits();
    await user.click(screen.getByRole("button", { name: "New limit" }));
    const bar = within(screen.getByRole("group", { name: "New limit" }));
    await user.click(bar.getByRole("button", { name: "User" }));
    await choose(user, "Target", "alice");
    await choose(user, "Limit", "max-channels");
    await user.click(bar.getByRole("button", { name: "Vhost" }));
    expect(bar.getByRole("combobox", { name: "Limit" })).toHaveTextContent("max-connections");
    expect(bar.getByRole("combobox", { name: "Target" })).toHaveTextContent("Vhost…");
    await user.click(bar.getByRole("button", { name: "User" }));
    await choose(user, "Target", "alice");
    await choose(user, "Limit", "max-channels");
    await user.type(bar.getByRole("spinbutton", { name: "Maximum" }), "-2");
    expect(bar.getByRole("button", { name: "Set limit" })).toBeDisabled();
    await user.clear(bar.getByRole("spinbutton", { name: "Maximum" }));
    await user.type(bar.getByRole("spinbutton", { name: "Maximum" }), "20");
    await user.click(bar.getByRole("button", { name: "Set limit" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT user-limits/alice/max-channels", { value: 20 }]]));
    await waitFor(() => expect(screen.queryByRole("group", { name: "New limit" })).not.toBeInTheDocument());
  });

  it("keeps the bar open with its values when the broker refuses", async () => {
    broker({ "PUT vhost-limits/billing/max-connections": new Refusal("Validation failed\n\nmax-connections &lt;bad&gt;") });
    const user = await showLimits();
    await user.click(screen.getByRole("button", { name: "New limit" }));
    await choose(user, "Target", "billing");
    await user.type(screen.getByRole("spinbutton", { name: "Maximum" }), "3");
    await user.click(screen.getByRole("button", { name: "Set limit" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The change failed", { description: "Validation failed\n\nmax-connections <bad>" }));
    expect(screen.getByRole("spinbutton", { name: "Maximum" })).toHaveValue(3);
  });

  it("disables every write control of a read-only connection", async () => {
    broker({}, { readOnly: true });
    await showLimits();
    const toggle = screen.getByRole("button", { name: "New limit" });
    expect(toggle).toBeDisabled();
    expect(toggle).toHaveAttribute("title", "This connection is read-only");
    const row = (await screen.findByText("max-queues")).closest("tr")!;
    for (const button of within(row).getAllByRole("button")) {
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "This connection is read-only");
    }
  });
});
