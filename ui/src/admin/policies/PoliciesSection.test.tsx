import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useConfirmStore } from "../../shell/dialogs/confirmStore";
import { useDialogStore } from "../../shell/dialogs/dialogStore";
import { adminTab, renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type FakeBrokerOptions, type RouteAnswer } from "../../test/routedBroker";
import PoliciesSection from "./PoliciesSection";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const limit = { vhost: "/", name: "pol-limit", pattern: "^pol-", "apply-to": "queues", definition: { "max-length": 100 }, priority: 0 };
const caseless = { vhost: "/", name: "caseless", pattern: "(?i)^pol-", "apply-to": "all", definition: { expires: 1000 }, priority: 2 };
const capped = { vhost: "ops", name: "capped", pattern: ".*", "apply-to": "queues", definition: { "max-length": 5 }, priority: 0 };

function broker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  return routedBroker(
    {
      "GET policies": [limit, caseless],
      "GET operator-policies": [capped],
      "GET queues/%2F": {
        items: [
          { name: "pol-a", type: "classic" },
          { name: "pol-b", type: "quorum" },
          { name: "other", type: "classic" },
        ],
        page_count: 1,
      },
      "GET exchanges/%2F": { items: [{ name: "" }, { name: "pol-x" }], page_count: 2 },
      ...routes,
    },
    options,
  );
}

async function showPolicies(focus: string | null = "pol-limit") {
  renderWithConfirm(<PoliciesSection cid="c1" tab={adminTab("policies", focus)} shown />);
  await screen.findByRole("grid", { name: "Policies" });
  await screen.findByRole("complementary", { name: "Policy" });
  return userEvent.setup();
}

const inspector = () => within(screen.getByRole("complementary", { name: "Policy" }));
const confirmation = () => screen.findByRole("dialog");

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useDialogStore.setState({ open: null });
});
/** Types a whole text at once, as a paste does: the form sees one input event, not one per letter. */
async function fill(user: ReturnType<typeof userEvent.setup>, field: HTMLElement, text: string) {
  await user.click(field);
  await user.paste(text);
}

afterEach(() => dropLive(""));

describe("PoliciesSection", () => {
  it("lists the policies with their counts and previews the matching queues of the focused one", async () => {
    const fake = broker();
    await showPolicies();
    expect(screen.getByText("2 user · 1 operator")).toBeInTheDocument();
    expect(screen.getByRole("grid", { name: "Policies" })).toHaveTextContent("max-length=100");
    const preview = inspector().getByRole("region", { name: "Applies to" });
    await waitFor(() => expect(within(preview).getByRole("list")).toHaveTextContent("pol-apol-b"));
    expect(preview).toHaveTextContent("Applies to · 2");
    expect(preview).toHaveTextContent("Preview covers the first 500 queues and exchanges.");
    expect(fake.calls.map((call) => call.path)).toContain("queues/%2F?columns=name%2Ctype&page=1&page_size=500");
    expect(inspector().getByText("Changes apply to matching objects immediately.")).toBeInTheDocument();
  });

  it("says when the pattern is one the preview can't test", async () => {
    broker();
    await showPolicies("caseless");
    await waitFor(() => expect(inspector().getByText("The pattern is not a regular expression this preview can test.")).toBeInTheDocument());
  });

  it("switches to operator policies, clearing the selection, and offers a new operator policy", async () => {
    broker();
    const user = await showPolicies();
    await user.click(screen.getByRole("button", { name: "Operator policies" }));
    const grid = await screen.findByRole("grid", { name: "Operator policies" });
    expect(grid).toHaveTextContent("capped");
    await user.click(screen.getByRole("button", { name: "New operator policy" }));
    expect(useDialogStore.getState()).toMatchObject({ open: { kind: "create-policy", context: { connectionId: "c1", data: { operator: true } } } });
  });

  it("filters by name, vhost or pattern and says when nothing matches", async () => {
    broker();
    const user = await showPolicies();
    await fill(user, screen.getByRole("searchbox", { name: "Filter by name, vhost or pattern" }), "(?i");
    const grid = screen.getByRole("grid", { name: "Policies" });
    expect(grid).toHaveTextContent("caseless");
    expect(grid).not.toHaveTextContent("pol-limit");
    await fill(user, screen.getByRole("searchbox"), "zzz");
    expect(screen.getByText("No policies match.")).toBeInTheDocument();
  });

  it("deletes after a typed confirmation of the name, at the policy's path", async () => {
    const fake = broker({}, { typedConfirmation: true });
    const user = await showPolicies();
    await user.click(inspector().getByRole("button", { name: "Delete policy" }));
    const dialog = await confirmation();
    expect(dialog).toHaveTextContent("Delete policy pol-limit");
    expect(dialog).toHaveTextContent("Queues and exchanges in / matching ^pol- lose what this policy gave them, immediately.");
    const confirm = within(dialog).getByRole("button", { name: "Delete policy" });
    expect(confirm).toBeDisabled();
    await fill(user, within(dialog).getByRole("textbox"), "pol-limit");
    await user.click(confirm);
    await waitFor(() => expect(fake.writes()).toEqual([["DELETE policies/%2F/pol-limit", null]]));
    expect(toast.success).toHaveBeenCalledWith("Policy deleted", { description: "pol-limit on /" });
  });

  it("reports a refused delete and keeps the policy", async () => {
    broker({ "DELETE policies/%2F/pol-limit": new Refusal("not_authorised") });
    const user = await showPolicies();
    await user.click(inspector().getByRole("button", { name: "Delete policy" }));
    await user.click(within(await confirmation()).getByRole("button", { name: "Delete policy" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The change failed", { description: "not_authorised" }));
    expect(screen.getByRole("complementary", { name: "Policy" })).toBeInTheDocument();
  });

  it("disables every write control of a read-only connection with its tooltip", async () => {
    broker({}, { readOnly: true });
    const user = await showPolicies();
    for (const name of ["New policy", "Edit", "Delete policy"]) {
      const button = screen.getByRole("button", { name });
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "This connection is read-only");
    }
    await user.dblClick(screen.getByText("caseless"));
    expect(useDialogStore.getState().open).toBeNull();
  });
});
