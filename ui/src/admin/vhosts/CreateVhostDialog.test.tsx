import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type RouteAnswer } from "../../test/routedBroker";
import CreateVhostDialog from "./CreateVhostDialog";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

function open(routes: Record<string, RouteAnswer> = {}) {
  const fake = routedBroker(routes, { user: "admin" });
  const onClose = vi.fn();
  renderWithConfirm(<CreateVhostDialog context={{ connectionId: "c1" }} onClose={onClose} />);
  return { fake, onClose, user: userEvent.setup() };
}

const openedTabs = () => useTabsStore.getState().tabs.map((tab) => [tab.kind, tab.section, tab.focus]);

beforeEach(() => useTabsStore.setState({ tabs: [], activeTabId: null }));
afterEach(() => dropLive(""));

describe("CreateVhostDialog", () => {
  it("creates the vhost with the type under both names, grants the session's user and opens it", async () => {
    const { fake, onClose, user } = open();
    expect(screen.getByLabelText("Name")).toHaveFocus();
    await user.type(screen.getByLabelText("Name"), "billing");
    await user.type(screen.getByLabelText("Description"), "Bills");
    await user.type(screen.getByRole("textbox", { name: "Custom tag" }), "eu{Enter}");
    await user.click(screen.getByRole("button", { name: "quorum" }));
    await user.click(screen.getByRole("button", { name: "Create virtual host" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([
      ["PUT vhosts/billing", { description: "Bills", tags: ["eu"], default_queue_type: "quorum", defaultqueuetype: "quorum" }],
      ["PUT permissions/billing/admin", { configure: ".*", write: ".*", read: ".*" }],
    ]);
    expect(toast.success).toHaveBeenCalledWith("Virtual host created", { description: "billing · admin has full access" });
    expect(openedTabs()).toEqual([["admin", "vhosts", "billing"]]);
  });

  it("shows only the warning when the grant is refused, yet opens the new vhost", async () => {
    const { onClose, user } = open({ "PUT permissions/billing/admin": new Refusal("not_authorised") });
    await user.type(screen.getByLabelText("Name"), "billing");
    await user.click(screen.getByRole("button", { name: "Create virtual host" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(toast.warning).toHaveBeenCalledWith("Created billing, but admin has no access to it", { description: "not_authorised" });
    expect(toast.success).not.toHaveBeenCalled();
    expect(openedTabs()).toEqual([["admin", "vhosts", "billing"]]);
  });

  it.each<[string, string, Record<string, RouteAnswer>, string]>([
    ["no name", "  ", {}, "Give the virtual host a name."],
    ["a name that exists", "billing", { "GET vhosts/billing": { name: "billing" } }, "A virtual host named billing already exists."],
  ])("stops at %s, marking the name", async (_case, name, routes, message) => {
    const { fake, onClose, user } = open(routes);
    await user.type(screen.getByLabelText("Name"), name);
    await user.click(screen.getByRole("button", { name: "Create virtual host" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(screen.getByLabelText("Name")).toHaveAttribute("aria-invalid", "true");
    expect(fake.writes()).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
  });
});
