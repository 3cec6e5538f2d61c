import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { useDialogStore } from "../../shell/dialogs/dialogStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import FederationSection from "./FederationSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const upstream = { vhost: "b", name: "to-a", value: { uri: ["amqp://fed:s3cret@127.0.0.1:5672/a", "amqp://fed:other@h2/a"], "prefetch-count": 50, "queue-type": "quorum" } };
const links = [
  { vhost: "b", upstream: "to-a", exchange: "fed.x", upstream_exchange: "fed.x", type: "exchange", status: "running", node: "rabbit@n1", uri: "amqp://fed:s3cret@127.0.0.1:5672/a", timestamp: "2024-05-01 10:00:00" },
  { vhost: "b", upstream: "to-a", exchange: "fed.y", type: "exchange", status: "error", node: "rabbit@n1", error: 'connection to "amqp://fed:s3cret@127.0.0.1:5672/a" refused' },
];
const set = { vhost: "b", name: "both", value: [{ upstream: "to-a" }, { upstream: "to-c" }] };

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker(
    {
      "GET parameters/federation-upstream": [upstream],
      "GET parameters/federation-upstream-set": [set],
      "GET federation-links": links,
      ...routes,
    },
    options,
  );
}

async function showFederation() {
  renderWithConfirm(<FederationSection cid="c1" tab={adminTab("federation", "to-a")} shown />);
  await screen.findByRole("grid", { name: "Federation upstreams" });
  return userEvent.setup();
}

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useDialogStore.setState({ open: null });
});
afterEach(() => dropLive(""));

describe("FederationSection", () => {
  it("lists upstreams with the first URI masked and the count of the others, and never shows a password", async () => {
    broker();
    await showFederation();
    expect(screen.getByText("1 upstreams · 1/2 links running")).toBeInTheDocument();
    const grid = screen.getByRole("grid", { name: "Federation upstreams" });
    expect(grid.textContent).toContain("amqp://fed:***@127.0.0.1:5672/a  +1");
    const inspector = within(await screen.findByRole("complementary", { name: "Upstream" }));
    expect(inspector.getByText("Links · 2")).toBeInTheDocument();
    expect(inspector.getByRole("list", { name: "Links" })).toHaveTextContent("fed.x");
    expect(document.body.textContent).not.toContain("s3cret");
    expect(document.body.innerHTML).not.toContain("s3cret");
  });

  it("shows the links and the sets, each switch clearing the selection", async () => {
    broker();
    const user = await showFederation();
    await user.click(screen.getByRole("button", { name: "Links 2" }));
    const linksGrid = await screen.findByRole("grid", { name: "Federation links" });
    expect(linksGrid).toHaveTextContent("running");
    const link = within(await screen.findByRole("complementary", { name: "Link" }));
    expect(link.getByText("exchange link via to-a")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Upstream sets 1" }));
    expect(await screen.findByRole("grid", { name: "Federation upstream sets" })).toHaveTextContent("to-a, to-c");
    expect(document.body.innerHTML).not.toContain("s3cret");
  });

  it("shows the plugin's command and disables New upstream when the broker lacks it", async () => {
    broker({ "GET federation-links": new Refusal("Object Not Found") });
    renderWithConfirm(<FederationSection cid="c1" tab={adminTab("federation")} shown />);
    expect(await screen.findByText("The federation plugin is not enabled")).toBeInTheDocument();
    expect(screen.getByText("rabbitmq-plugins enable rabbitmq_federation rabbitmq_federation_management")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "New upstream" })).toBeDisabled();
    expect(screen.queryByRole("group", { name: "What to list" })).not.toBeInTheDocument();
  });

  it("shows any other failure as an error", async () => {
    broker({ "GET federation-links": new Refusal("Login failed") });
    renderWithConfirm(<FederationSection cid="c1" tab={adminTab("federation")} shown />);
    expect(await screen.findByText("Login failed")).toBeInTheDocument();
  });

  it("opens the edit dialog with the stored upstream, and deletes an upstream set after asking", async () => {
    const fake = broker();
    const user = await showFederation();
    await user.click(within(screen.getByRole("complementary", { name: "Upstream" })).getByRole("button", { name: "Edit" }));
    expect(useDialogStore.getState().open).toMatchObject({ kind: "create-upstream", context: { vhost: "b", name: "to-a", data: { upstream } } });
    await user.click(screen.getByRole("button", { name: "Upstream sets 1" }));
    await user.click(within(await screen.findByRole("complementary", { name: "Upstream set" })).getByRole("button", { name: "Delete" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Federation links that use both in b stop.");
    await user.click(within(dialog).getByRole("button", { name: "Delete upstream set" }));
    await waitFor(() => expect(fake.writes()).toEqual([["DELETE parameters/federation-upstream-set/b/both", null]]));
    expect(toast.success).toHaveBeenCalledWith("Upstream set deleted", { description: "both" });
  });

  it("disables the write controls of a read-only connection", async () => {
    broker({}, { readOnly: true });
    await showFederation();
    const inspector = within(await screen.findByRole("complementary", { name: "Upstream" }));
    for (const button of [screen.getByRole("button", { name: "New upstream" }), inspector.getByRole("button", { name: "Edit" }), inspector.getByRole("button", { name: "Delete upstream" })]) {
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "This connection is read-only");
    }
  });
});
