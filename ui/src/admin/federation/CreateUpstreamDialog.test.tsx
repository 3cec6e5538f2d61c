import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import type { DialogContext } from "../../shell/dialogs/dialogKinds";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type RouteAnswer } from "../../test/routedBroker";
import CreateUpstreamDialog from "./CreateUpstreamDialog";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

function open(context: Partial<DialogContext> = {}, routes: Record<string, RouteAnswer> = {}) {
  const fake = routedBroker({ "GET vhosts?columns=name": [{ name: "b" }, { name: "a" }], ...routes });
  const onClose = vi.fn();
  renderWithConfirm(<CreateUpstreamDialog context={{ connectionId: "c1", ...context }} onClose={onClose} />);
  return { fake, onClose, user: userEvent.setup() };
}

const openedTabs = () => useTabsStore.getState().tabs.map((tab) => [tab.kind, tab.section, tab.focus]);

beforeEach(() => useTabsStore.setState({ tabs: [], activeTabId: null }));
/** Types a whole text at once, as a paste does: the form sees one input event, not one per letter. */
async function fill(user: ReturnType<typeof userEvent.setup>, field: HTMLElement, text: string) {
  await user.click(field);
  await user.paste(text);
}

afterEach(() => dropLive(""));

describe("CreateUpstreamDialog", () => {
  it("adds an upstream on the context's vhost and opens the section on it", async () => {
    const { fake, onClose, user } = open({ vhost: "b" });
    expect(screen.getByLabelText("Name")).toHaveFocus();
    await fill(user, screen.getByLabelText("Name"), "to-a");
    await fill(user, screen.getByLabelText("URI"), "amqp://fed:pw@127.0.0.1/a");
    await fill(user, screen.getByLabelText("Max hops"), "2");
    await user.click(screen.getByRole("switch", { name: "Trust user-id" }));
    expect(screen.getByText("Yes")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Add upstream" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([
      ["PUT parameters/federation-upstream/b/to-a", { value: { uri: "amqp://fed:pw@127.0.0.1/a", "ack-mode": "on-confirm", "trust-user-id": true, "max-hops": 2 } }],
    ]);
    expect(toast.success).toHaveBeenCalledWith("Upstream added", { description: "to-a on b" });
    expect(openedTabs()).toEqual([["admin", "federation", "to-a"]]);
  });

  it("edits with the URIs one per line, keeps keys it does not show, removes a cleared number and opens no tab", async () => {
    const upstream = { vhost: "b", name: "to-a", value: { uri: ["amqp://a", "amqp://b"], "prefetch-count": 10, "queue-type": "quorum" } };
    const { fake, onClose, user } = open({ vhost: "b", name: "to-a", data: { upstream } });
    expect(screen.getByRole("heading", { name: "Edit upstream" })).toBeInTheDocument();
    expect(screen.getByLabelText("URI")).toHaveValue("amqp://a\namqp://b");
    expect(screen.getByLabelText("Name")).toHaveAttribute("readonly");
    await user.clear(screen.getByLabelText("Prefetch count"));
    await user.click(screen.getByRole("button", { name: "Save upstream" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([
      ["PUT parameters/federation-upstream/b/to-a", { value: { uri: ["amqp://a", "amqp://b"], "queue-type": "quorum", "ack-mode": "on-confirm", "trust-user-id": false } }],
    ]);
    expect(toast.success).toHaveBeenCalledWith("Upstream updated", { description: "to-a on b" });
    expect(openedTabs()).toEqual([]);
  });

  it.each<[string, string, string]>([
    ["no URI", "", "Give at least one URI, e.g. amqps://user:password@dc-west.example.com:5671/vhost."],
    ["a prefetch of 1e3", "amqp://x", "Prefetch count is a whole number."],
  ])("stops on %s with nothing sent", async (_case, uri, message) => {
    const { fake, user } = open({ vhost: "b" });
    await fill(user, screen.getByLabelText("Name"), "u");
    if (uri) await fill(user, screen.getByLabelText("URI"), uri);
    await fill(user, screen.getByLabelText("Prefetch count"), "1e3");
    await user.click(screen.getByRole("button", { name: "Add upstream" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(fake.writes()).toEqual([]);
  });

  it("shows the broker's refusal of a malformed URI with its password masked, values kept", async () => {
    const typed = "amqp://bob:s3 cret@local host";
    const { onClose, user } = open(
      { vhost: "b" },
      { "PUT parameters/federation-upstream/b/bad": new Refusal(`Validation failed\n\n"${typed}" not a valid URI: {malformed_uri, "${typed}"}`) },
    );
    await fill(user, screen.getByLabelText("Name"), "bad");
    await fill(user, screen.getByLabelText("URI"), typed);
    await user.click(screen.getByRole("button", { name: "Add upstream" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent('"amqp://bob:***@local host" not a valid URI');
    expect(alert.textContent).not.toContain("s3 cret");
    expect(screen.getByLabelText("URI")).toHaveValue(typed);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("refuses a new upstream whose name is taken", async () => {
    const { fake, user } = open({ vhost: "b" }, { "GET parameters/federation-upstream/b/to-a": { name: "to-a" } });
    await fill(user, screen.getByLabelText("Name"), "to-a");
    await fill(user, screen.getByLabelText("URI"), "amqp://");
    await user.click(screen.getByRole("button", { name: "Add upstream" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("An upstream named to-a already exists in b.");
    expect(fake.writes()).toEqual([]);
  });
});
