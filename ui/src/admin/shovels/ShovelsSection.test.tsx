import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { useDialogStore } from "../../shell/dialogs/dialogStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import ShovelsSection from "./ShovelsSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const statuses = [
  {
    name: "move",
    vhost: "/",
    type: "dynamic",
    state: "running",
    node: "rabbit@n1",
    timestamp: "2024-05-01 10:00:00",
    src_uri: "amqp://mover:s3cret@127.0.0.1:5672",
    dest_uri: "amqp://",
    src_queue: "sv-src",
    dest_queue: "sv-dest",
  },
  { name: "legacy", vhost: "/", type: "static", state: "terminated", reason: "needed amqp://bob:s3cret@gone" },
];
const definitions = [
  { vhost: "/", name: "move", value: { "src-uri": "amqp://mover:s3cret@127.0.0.1:5672", "src-queue": "sv-src", "dest-uri": "amqp://", "dest-queue": "sv-dest" } },
  { vhost: "/", name: "paused", value: { "src-uri": "amqp://", "src-exchange": "in", "dest-uri": "amqp://", "dest-queue": "out" } },
];

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker({ "GET shovels": statuses, "GET parameters/shovel": definitions, ...routes }, options);
}

async function showShovels(focus: string) {
  renderWithConfirm(<ShovelsSection cid="c1" tab={adminTab("shovels", focus)} shown />);
  await screen.findByRole("grid", { name: "Shovels" });
  await screen.findByRole("complementary", { name: "Shovel" });
  return userEvent.setup();
}

const inspector = () => within(screen.getByRole("complementary", { name: "Shovel" }));

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useDialogStore.setState({ open: null });
});
afterEach(() => dropLive(""));

describe("ShovelsSection", () => {
  it("merges running and stored shovels, masks every URI and restarts without asking", async () => {
    const fake = broker();
    const user = await showShovels("move");
    expect(screen.getByText("3 in total · 1 running")).toBeInTheDocument();
    expect(inspector().getAllByText("amqp://mover:***@127.0.0.1:5672").length).toBeGreaterThan(0);
    expect(document.body.innerHTML).not.toContain("s3cret");
    await user.click(inspector().getByRole("button", { name: "Restart" }));
    await waitFor(() => expect(fake.writes()).toEqual([["DELETE shovels/vhost/%2F/move/restart", null]]));
    expect(toast.success).toHaveBeenCalledWith("Shovel restarted", { description: "move on /" });
  });

  it("lets a definition without a status be edited and deleted but not restarted", async () => {
    const fake = broker();
    const user = await showShovels("paused");
    expect(inspector().getByText("not running")).toBeInTheDocument();
    expect(inspector().getByText("exchange in")).toBeInTheDocument();
    expect(inspector().getByRole("button", { name: "Restart" })).toBeDisabled();
    await user.click(inspector().getByRole("button", { name: "Edit shovel" }));
    expect(useDialogStore.getState().open).toMatchObject({ kind: "create-shovel", context: { vhost: "/", name: "paused", data: { shovel: definitions[1] } } });
    await user.click(inspector().getByRole("button", { name: "Delete shovel" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("paused in / stops moving messages and is removed. Messages already moved stay where they are.");
    await user.click(within(dialog).getByRole("button", { name: "Delete shovel" }));
    await waitFor(() => expect(fake.writes()).toEqual([["DELETE parameters/shovel/%2F/paused", null]]));
  });

  it("lets a static shovel be restarted only, saying why, and masks its reason", async () => {
    broker();
    await showShovels("legacy");
    expect(inspector().getByRole("button", { name: "Restart" })).toBeEnabled();
    for (const name of ["Edit shovel", "Delete shovel"]) {
      expect(inspector().getByRole("button", { name })).toBeDisabled();
      expect(inspector().getByRole("button", { name })).toHaveAttribute("title", "Static shovels are set in the broker's configuration");
    }
    expect(inspector().getByText("needed amqp://bob:***@gone")).toBeInTheDocument();
  });

  it("reports a failed restart with the broker's text, its URI masked", async () => {
    broker({ "DELETE shovels/vhost/%2F/move/restart": new Refusal('"amqp://mover:s3cret@127.0.0.1:5672" unreachable') });
    const user = await showShovels("move");
    await user.click(inspector().getByRole("button", { name: "Restart" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The change failed", { description: '"amqp://mover:***@127.0.0.1:5672" unreachable' }));
  });

  it("shows the plugin's command and disables New shovel when the broker lacks it", async () => {
    broker({ "GET shovels": new Refusal("Not Found") });
    renderWithConfirm(<ShovelsSection cid="c1" tab={adminTab("shovels")} shown />);
    expect(await screen.findByText("The shovel plugin is not enabled")).toBeInTheDocument();
    expect(screen.getByText("rabbitmq-plugins enable rabbitmq_shovel rabbitmq_shovel_management")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "New shovel" })).toBeDisabled();
  });

  it("disables every write control of a read-only connection", async () => {
    broker({}, { readOnly: true });
    await showShovels("move");
    for (const button of [
      screen.getByRole("button", { name: "New shovel" }),
      inspector().getByRole("button", { name: "Restart" }),
      inspector().getByRole("button", { name: "Edit shovel" }),
      inspector().getByRole("button", { name: "Delete shovel" }),
    ]) {
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "This connection is read-only");
    }
  });
});
