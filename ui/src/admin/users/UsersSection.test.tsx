import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import UsersSection from "./UsersSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const sha = "rabbit_password_hashing_sha256";
const users = [
  { name: "admin", tags: ["administrator"], password_hash: "POLLED-ADMIN", hashing_algorithm: sha },
  { name: "alice", tags: ["management"], password_hash: "POLLED-ALICE", hashing_algorithm: sha },
  { name: "bob", tags: [], password_hash: "" },
];

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker(
    {
      "GET users": users,
      "GET permissions": [{ user: "alice", vhost: "/", configure: ".*", write: ".*", read: ".*" }],
      "GET topic-permissions": [],
      "GET user-limits": [{ user: "alice", value: { "max-connections": 10 } }],
      "GET vhosts?columns=name": [{ name: "/" }, { name: "billing" }],
      // What the broker holds now: another hash than the polled one.
      "GET users/alice": { name: "alice", password_hash: "FRESH-ALICE", hashing_algorithm: sha },
      "GET users/admin": { name: "admin", password_hash: "FRESH-ADMIN", hashing_algorithm: sha },
      ...routes,
    },
    { user: "admin", ...options },
  );
}

async function showUsers(focus: string | null = null) {
  renderWithConfirm(<UsersSection cid="c1" tab={adminTab("users", focus)} shown />);
  await screen.findByRole("grid", { name: "Users" });
  // The first row (or the focused one) is selected once the rows are there.
  await screen.findByRole("complementary");
  return userEvent.setup();
}

const inspector = () => within(screen.getByRole("complementary", { name: "User" }));
const confirmation = () => screen.findByRole("dialog");

beforeEach(() => useConfirmStore.setState({ pending: null }));
afterEach(() => dropLive(""));

describe("UsersSection", () => {
  it("lists the users with their tags, access, password and limits, and inspects the first", async () => {
    broker();
    await showUsers();
    const alice = (await screen.findByText("alice")).closest("tr")!;
    expect(alice).toHaveTextContent("management");
    expect(alice).toHaveTextContent("/");
    expect(alice).toHaveTextContent("set");
    expect(alice).toHaveTextContent("connections 10");
    expect(screen.getByText("3 in total")).toBeInTheDocument();
    expect(inspector().getByText("admin")).toBeInTheDocument();
    expect(inspector().getByText("You are logged in as this user")).toBeInTheDocument();
    expect(document.body.textContent).not.toMatch(/POLLED|FRESH/);
  });

  it("saves tags with the hash read just before the write, and keeps the password", async () => {
    const fake = broker();
    const user = await showUsers("alice");
    await user.click(inspector().getByRole("button", { name: "monitoring" }));
    await user.click(inspector().getByRole("button", { name: "Save tags" }));
    await waitFor(() => expect(fake.writes()).toHaveLength(1));
    expect(fake.writes()).toEqual([["PUT users/alice", { tags: ["management", "monitoring"], password_hash: "FRESH-ALICE", hashing_algorithm: sha }]]);
    expect(toast.success).toHaveBeenCalledWith("Tags saved", { description: "alice" });
  });

  it("asks before the session's own user loses administrator, and writes nothing when declined", async () => {
    const fake = broker();
    const user = await showUsers("admin");
    await user.click(inspector().getByRole("button", { name: "administrator" }));
    await user.click(inspector().getByRole("button", { name: "Save tags" }));
    const dialog = await confirmation();
    expect(dialog).toHaveTextContent("Remove administrator from admin");
    expect(dialog).toHaveTextContent("This connection logs in as admin and will lose its admin rights");
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(fake.writes()).toEqual([]);

    await user.click(inspector().getByRole("button", { name: "Save tags" }));
    await user.click(within(await confirmation()).getByRole("button", { name: "Save tags" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT users/admin", { tags: [], password_hash: "FRESH-ADMIN", hashing_algorithm: sha }]]));
  });

  it("asks before changing the session's own password, sends it only in the body and empties the fields", async () => {
    const fake = broker();
    const user = await showUsers("admin");
    await user.type(inspector().getByLabelText("New password"), "n3w-secret");
    await user.type(inspector().getByLabelText("Confirm password"), "n3w-secret");
    await user.click(inspector().getByRole("button", { name: "Change password" }));
    const dialog = await confirmation();
    expect(dialog).toHaveTextContent("This connection logs in as admin and will stop working until its saved password is changed too.");
    await user.click(within(dialog).getByRole("button", { name: "Change password" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT users/admin", { tags: ["administrator"], password: "n3w-secret" }]]));
    await waitFor(() => expect(inspector().getByLabelText("New password")).toHaveValue(""));
    expect(inspector().getByLabelText("Confirm password")).toHaveValue("");
    expect(toast.success).toHaveBeenCalledWith("Password changed", undefined);
    expect(JSON.stringify(toast.mock.calls.concat(toast.success.mock.calls, toast.error.mock.calls))).not.toContain("n3w-secret");
  });

  it("changes another user's password without asking, and marks a confirmation that differs", async () => {
    const fake = broker();
    const user = await showUsers("alice");
    await user.type(inspector().getByLabelText("New password"), "abc");
    await user.type(inspector().getByLabelText("Confirm password"), "abd");
    expect(inspector().getByLabelText("Confirm password")).toHaveAttribute("aria-invalid", "true");
    expect(inspector().getByRole("button", { name: "Change password" })).toBeDisabled();
    await user.clear(inspector().getByLabelText("Confirm password"));
    await user.type(inspector().getByLabelText("Confirm password"), "abc");
    await user.click(inspector().getByRole("button", { name: "Change password" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT users/alice", { tags: ["management"], password: "abc" }]]));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("adds the lock-out sentence when removing the session's own password", async () => {
    const fake = broker();
    const user = await showUsers("admin");
    await user.click(inspector().getByRole("button", { name: "Remove password" }));
    const dialog = await confirmation();
    expect(dialog).toHaveTextContent("admin will no longer be able to log in with a password. This connection logs in as admin and will stop working.");
    await user.click(within(dialog).getByRole("button", { name: "Remove password" }));
    await waitFor(() => expect(fake.writes()).toEqual([["PUT users/admin", { tags: ["administrator"], password_hash: "" }]]));
  });

  it("shows a refusal in plain text, keeps the typed password and changes nothing on screen", async () => {
    broker({ "PUT users/alice": new Refusal("Validation failed &lt;&lt;\"x\"&gt;&gt;") });
    const user = await showUsers("alice");
    await user.type(inspector().getByLabelText("New password"), "pw");
    await user.type(inspector().getByLabelText("Confirm password"), "pw");
    await user.click(inspector().getByRole("button", { name: "Change password" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The change failed", { description: 'Validation failed <<"x">>' }));
    expect(inspector().getByLabelText("New password")).toHaveValue("pw");
    expect(toast.success).not.toHaveBeenCalled();
  });

  it("deletes several selected users in one bulk request after asking", async () => {
    const fake = broker();
    const user = await showUsers("alice");
    await user.keyboard("{Control>}");
    await user.click(screen.getByText("bob"));
    await user.keyboard("{/Control}");
    expect(screen.getByRole("complementary", { name: "Selection" })).toHaveTextContent("2 users selected");
    await user.click(screen.getByRole("button", { name: "Delete 2 users" }));
    const dialog = await confirmation();
    expect(dialog).toHaveTextContent("alice, bob and their permissions are removed; their connections are closed.");
    await user.click(within(dialog).getByRole("button", { name: "Delete 2 users" }));
    await waitFor(() => expect(fake.writes()).toEqual([["POST users/bulk-delete", { users: ["alice", "bob"] }]]));
    expect(toast.success).toHaveBeenCalledWith("Deleted 2 users", undefined);
  });

  it("disables every write control of a read-only connection with its tooltip", async () => {
    broker({}, { readOnly: true });
    await showUsers("alice");
    const newUser = screen.getByRole("button", { name: "New user" });
    expect(newUser).toBeDisabled();
    expect(newUser).toHaveAttribute("title", "This connection is read-only");
    for (const name of ["Delete", "Change password", "Remove password", "Set", "Clear"]) {
      for (const button of inspector().getAllByRole("button", { name })) {
        expect(button).toBeDisabled();
        expect(button).toHaveAttribute("title", "This connection is read-only");
      }
    }
    expect(inspector().getByRole("button", { name: "monitoring" })).toBeDisabled();
    expect(inspector().getByLabelText("New password")).toBeDisabled();
  });

  it("sets and clears a user limit at its path", async () => {
    const fake = broker();
    const user = await showUsers("alice");
    const field = inspector().getByRole("spinbutton", { name: "max-channels" });
    await user.type(field, "5{Enter}");
    await waitFor(() => expect(fake.writes()).toEqual([["PUT user-limits/alice/max-channels", { value: 5 }]]));
    expect(toast.success).toHaveBeenCalledWith("Limit set", { description: "alice max-channels = 5" });
    const limits = within(inspector().getByRole("region", { name: "Limits" }));
    await user.click(limits.getAllByRole("button", { name: "Clear" })[0]);
    await waitFor(() => expect(fake.writes()).toContainEqual(["DELETE user-limits/alice/max-connections", null]));
  });

  it("refreshes when a write succeeds", async () => {
    const fake = broker();
    const user = await showUsers("alice");
    const reads = () => fake.calls.filter((call) => call.method === "GET" && call.path === "users").length;
    const before = reads();
    await user.click(inspector().getByRole("button", { name: "monitoring" }));
    await user.click(inspector().getByRole("button", { name: "Save tags" }));
    await waitFor(() => expect(reads()).toBeGreaterThan(before));
  });
});
