import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type RouteAnswer } from "../../test/routedBroker";
import CreateUserDialog from "./CreateUserDialog";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

function open(routes: Record<string, RouteAnswer> = {}) {
  const fake = routedBroker({ "GET vhosts?columns=name": [{ name: "/" }, { name: "billing" }], ...routes });
  const onClose = vi.fn();
  renderWithConfirm(<CreateUserDialog context={{ connectionId: "c1" }} onClose={onClose} />);
  return { fake, onClose, user: userEvent.setup() };
}

async function fill(user: ReturnType<typeof userEvent.setup>, password = "pw-1", confirmation = password) {
  await user.type(screen.getByLabelText("Username"), "billing-svc");
  await user.type(screen.getByLabelText("Password"), password);
  await user.type(screen.getByLabelText("Confirm password"), confirmation);
}

async function chooseVhost(user: ReturnType<typeof userEvent.setup>, vhost: string) {
  screen.getByRole("combobox", { name: "Initial access" }).focus();
  await user.keyboard("{Enter}");
  await user.click(await screen.findByRole("option", { name: vhost }));
}

beforeEach(() => useTabsStore.setState({ tabs: [], activeTabId: null }));
afterEach(() => dropLive(""));

describe("CreateUserDialog", () => {
  it("creates the user with its tags and initial access, then opens it", async () => {
    const { fake, onClose, user } = open();
    expect(screen.getByLabelText("Username")).toHaveFocus();
    await fill(user);
    await user.click(screen.getByRole("button", { name: "monitoring" }));
    await chooseVhost(user, "billing");
    await user.clear(screen.getByLabelText("read"));
    await user.type(screen.getByLabelText("read"), "^billing");
    await user.click(screen.getByRole("button", { name: "Create user" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([
      ["PUT users/billing-svc", { password: "pw-1", tags: ["monitoring"] }],
      ["PUT permissions/billing/billing-svc", { configure: ".*", write: ".*", read: "^billing" }],
    ]);
    expect(toast.success).toHaveBeenCalledWith("User created", { description: "billing-svc · access to billing" });
    expect(useTabsStore.getState().tabs.map((tab) => [tab.kind, tab.section, tab.focus])).toEqual([["admin", "users", "billing-svc"]]);
  });

  it("stops at a user that exists, keeping what was typed", async () => {
    const { fake, onClose, user } = open({ "GET users/billing-svc": { name: "billing-svc" } });
    await fill(user);
    await user.click(screen.getByRole("button", { name: "Create user" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("A user named billing-svc already exists.");
    expect(fake.writes()).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText("Password")).toHaveValue("pw-1");
  });

  it.each([
    ["differing passwords", "a", "b", "The passwords differ."],
    ["no password", "", "", "Set a password, or choose to create the user without one."],
  ])("stops at %s before asking the broker", async (_case, password, confirmation, message) => {
    const { fake, user } = open();
    await user.type(screen.getByLabelText("Username"), "x");
    if (password) await user.type(screen.getByLabelText("Password"), password);
    if (confirmation) await user.type(screen.getByLabelText("Confirm password"), confirmation);
    await user.click(screen.getByRole("button", { name: "Create user" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(fake.calls.filter((call) => call.path.startsWith("users"))).toEqual([]);
  });

  it("marks the confirmation invalid while it differs, unless the user gets no password", async () => {
    const { fake, onClose, user } = open();
    await fill(user, "abc", "abd");
    expect(screen.getByLabelText("Confirm password")).toHaveAttribute("aria-invalid", "true");
    await user.click(screen.getByRole("checkbox"));
    expect(screen.getByLabelText("Confirm password")).not.toHaveAttribute("aria-invalid");
    expect(screen.getByLabelText("Password")).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Create user" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([["PUT users/billing-svc", { password_hash: "", tags: [] }]]);
  });

  it("keeps the user created when its grant fails, with a warning naming the vhost", async () => {
    const { fake, onClose, user } = open({ "PUT permissions/%2F/billing-svc": new Refusal("vhost_or_user_not_found") });
    await fill(user);
    await chooseVhost(user, "/");
    await user.click(screen.getByRole("button", { name: "Create user" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes().map(([request]) => request)).toEqual(["PUT users/billing-svc", "PUT permissions/%2F/billing-svc"]);
    expect(toast.warning).toHaveBeenCalledWith("Created billing-svc, but could not grant access to /", { description: "vhost_or_user_not_found" });
    expect(toast.success).not.toHaveBeenCalled();
  });

  it("shows a refused creation under the form and stays open", async () => {
    const { onClose, user } = open({ "PUT users/billing-svc": new Refusal("Not administrator user") });
    await fill(user);
    await user.click(screen.getByRole("button", { name: "Create user" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Not administrator user");
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Create user" })).toBeEnabled();
  });
});
