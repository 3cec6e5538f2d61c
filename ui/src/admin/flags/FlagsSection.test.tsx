import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import FlagsSection from "./FlagsSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const flags = [
  { name: "classic_mirrored_queue_version", desc: "Version of mirrored queues", state: "enabled", stability: "stable", provided_by: "rabbit", doc_url: "" },
  { name: "khepri_db", desc: "Raft metadata store", state: "disabled", stability: "experimental", provided_by: "rabbit", doc_url: "https://example.org/khepri" },
  { name: "old_required", desc: "", state: "disabled", stability: "required", provided_by: "rabbit" },
];

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker({ "GET feature-flags": flags, "GET deprecated-features": new Refusal("Not Found"), ...routes }, options);
}

async function showFlags() {
  renderWithConfirm(<FlagsSection cid="c1" tab={adminTab("flags")} shown />);
  await screen.findByRole("grid", { name: "Feature flags" });
  await screen.findByRole("complementary", { name: "Feature flag" });
  return userEvent.setup();
}

const rowOf = (name: string) => within(screen.getByRole("grid", { name: "Feature flags" })).getByText(name).closest("tr")!;

beforeEach(() => useConfirmStore.setState({ pending: null }));
afterEach(() => dropLive(""));

describe("FlagsSection", () => {
  it("offers Enable only for disabled flags that aren't required", async () => {
    broker();
    await showFlags();
    expect(within(rowOf("classic_mirrored_queue_version")).queryByRole("button", { name: "Enable" })).not.toBeInTheDocument();
    expect(within(rowOf("old_required")).queryByRole("button", { name: "Enable" })).not.toBeInTheDocument();
    expect(within(rowOf("khepri_db")).getByRole("button", { name: "Enable" })).toHaveAttribute("title", "Enable on every node; it cannot be undone");
    expect(screen.getByText("Enabling a feature flag is irreversible and happens on every node at once.")).toBeInTheDocument();
  });

  it("asks with the experimental warning first, then enables the flag with an empty body", async () => {
    const fake = broker();
    const user = await showFlags();
    await user.click(within(rowOf("khepri_db")).getByRole("button", { name: "Enable" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Enable feature flag khepri_db");
    expect(within(dialog).getByText(/^Experimental: it may change or be removed in later versions\. It is enabled on every node/)).toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "Enable" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT feature-flags/khepri_db/enable", {}]]));
    expect(toast.success).toHaveBeenCalledWith("Feature flag enabled", { description: "khepri_db" });
  });

  it("asks for the flag's name on a guarded connection", async () => {
    const fake = broker({}, { typedConfirmation: true, environment: "production" });
    const user = await showFlags();
    await user.click(within(rowOf("khepri_db")).getByRole("button", { name: "Enable" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Type khepri_db to confirm");
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(fake.writes()).toEqual([]);
  });

  it("says a required flag can't be enabled from here", async () => {
    broker();
    const user = await showFlags();
    await user.click(within(rowOf("old_required")).getByText("old_required"));
    const inspector = within(screen.getByRole("complementary", { name: "Feature flag" }));
    expect(inspector.getByText("A required flag cannot be enabled from here.")).toBeInTheDocument();
    expect(inspector.getByText("No description.")).toBeInTheDocument();
  });

  it("shows an empty deprecated list when the broker has none to list, and clears the selection", async () => {
    broker();
    const user = await showFlags();
    expect(screen.getByRole("complementary", { name: "Feature flag" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Deprecated features 0" }));
    expect(await screen.findByText("This broker lists no deprecated features.")).toBeInTheDocument();
    expect(screen.queryByRole("complementary")).not.toBeInTheDocument();
    expect(screen.getByText("Deprecated features the broker still permits or has already turned off.")).toBeInTheDocument();
  });

  it("lists deprecated features with their state", async () => {
    broker({ "GET deprecated-features": [{ name: "transient_nonexcl_queues", desc: "", deprecation_phase: "permitted_by_default", state: "permitted", provided_by: "rabbit" }] });
    const user = await showFlags();
    await user.click(screen.getByRole("button", { name: "Deprecated features 1" }));
    const row = (await screen.findByText("transient_nonexcl_queues")).closest("tr")!;
    expect(row).toHaveTextContent("permitted_by_default");
    expect(row.querySelector("[data-tone=warn]")).toHaveTextContent("permitted");
  });

  it("reports a refused enable", async () => {
    broker({ "PUT feature-flags/khepri_db/enable": new Refusal("unsupported") });
    const user = await showFlags();
    await user.click(within(rowOf("khepri_db")).getByRole("button", { name: "Enable" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Enable" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The change failed", { description: "unsupported" }));
  });
});
