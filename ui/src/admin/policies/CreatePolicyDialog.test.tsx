import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import type { DialogContext } from "../../shell/dialogs/dialogKinds";
import { renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type RouteAnswer } from "../../test/routedBroker";
import CreatePolicyDialog from "./CreatePolicyDialog";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

function open(context: Partial<DialogContext> = {}, routes: Record<string, RouteAnswer> = {}) {
  const fake = routedBroker({ "GET vhosts?columns=name": [{ name: "ops" }, { name: "/" }], ...routes });
  const onClose = vi.fn();
  renderWithConfirm(<CreatePolicyDialog context={{ connectionId: "c1", ...context }} onClose={onClose} />);
  return { fake, onClose, user: userEvent.setup() };
}

async function chooseSetting(user: ReturnType<typeof userEvent.setup>, key: string) {
  await user.click(screen.getByRole("combobox", { name: "Add a setting" }));
  await user.click(await screen.findByRole("option", { name: key }));
}

/** Types a whole text at once, as a paste does: the form sees one input event, not one per letter. */
async function fill(user: ReturnType<typeof userEvent.setup>, field: HTMLElement, text: string) {
  await user.click(field);
  await user.paste(text);
}

afterEach(() => dropLive(""));

describe("CreatePolicyDialog", () => {
  it("creates a policy from the guided list, with the number a number, on / by default", async () => {
    const { fake, onClose, user } = open();
    expect(screen.getByLabelText("Name")).toHaveFocus();
    await fill(user, screen.getByLabelText("Name"), "pol-limit");
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Virtual host" })).toHaveTextContent("/"));
    await fill(user, screen.getByLabelText("Pattern"), "^pol-");
    expect(screen.getByText("No settings yet. Add what the policy should apply.")).toBeInTheDocument();
    await chooseSetting(user, "max-length");
    expect(screen.getByRole("textbox", { name: "max-length" })).toHaveAttribute("placeholder", "messages");
    await fill(user, screen.getByRole("textbox", { name: "max-length" }), "100");
    await user.click(screen.getByRole("button", { name: "Create policy" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([["PUT policies/%2F/pol-limit", { pattern: "^pol-", definition: { "max-length": 100 }, priority: 0, "apply-to": "queues" }]]);
    expect(toast.success).toHaveBeenCalledWith("Policy created", { description: "pol-limit on /" });
  });

  it("offers only the nine operator keys for an operator policy, and saves at its path", async () => {
    const { fake, onClose, user } = open({ data: { operator: true } });
    expect(screen.getByRole("heading", { name: "New operator policy" })).toBeInTheDocument();
    expect(screen.getByText("Operator policies accept only limits: TTLs, lengths, delivery limit and the like.")).toBeInTheDocument();
    await user.click(screen.getByRole("combobox", { name: "Add a setting" }));
    const offered = (await screen.findAllByRole("option")).map((option) => option.textContent);
    expect(offered).toHaveLength(9);
    expect(offered).not.toContain("dead-letter-exchange");
    await user.click(screen.getByRole("option", { name: "overflow" }));
    expect(screen.getByRole("combobox", { name: "overflow" })).toHaveTextContent("drop-head");
    await fill(user, screen.getByLabelText("Name"), "cap");
    await fill(user, screen.getByLabelText("Pattern"), ".*");
    await user.click(screen.getByRole("button", { name: "Create policy" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([["PUT operator-policies/%2F/cap", { pattern: ".*", definition: { overflow: "drop-head" }, priority: 0, "apply-to": "queues" }]]);
  });

  it("carries the guided settings to JSON, indented, numbers and lists as values", async () => {
    const { user } = open();
    await chooseSetting(user, "max-length");
    await fill(user, screen.getByRole("textbox", { name: "max-length" }), "7");
    await user.click(screen.getByRole("button", { name: "Custom key" }));
    await fill(user, screen.getByRole("textbox", { name: "Key" }), "x-list");
    await fill(user, screen.getByRole("textbox", { name: "x-list" }), "[1,2]");
    await user.click(screen.getByRole("button", { name: "JSON" }));
    expect(screen.getByRole("textbox", { name: "Definition JSON" })).toHaveValue('{\n  "max-length": 7,\n  "x-list": [\n    1,\n    2\n  ]\n}');
  });

  it("keeps the JSON editor on a list, and rebuilds the guided list from an object", async () => {
    const { user } = open();
    await user.click(screen.getByRole("button", { name: "JSON" }));
    const json = screen.getByRole("textbox", { name: "Definition JSON" });
    expect(json).toHaveValue("{}");
    await user.clear(json);
    await fill(user, json, "[1]");
    await user.click(screen.getByRole("button", { name: "Settings" }));
    expect(screen.getByRole("alert")).toHaveTextContent("The definition must be a JSON object.");
    expect(screen.getByRole("textbox", { name: "Definition JSON" })).toBeInTheDocument();
    await user.clear(json);
    await fill(user, json, '{"queue-mode": "lazy", "x-n": 3}');
    await user.click(screen.getByRole("button", { name: "Settings" }));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(screen.getByRole("combobox", { name: "queue-mode" })).toHaveTextContent("lazy");
    expect(screen.getByRole("textbox", { name: "x-n" })).toHaveValue("3");
  });

  it("warns about a pattern the interface can't read but sends it, and shows the broker's refusal with values kept", async () => {
    const refusal = "Validation failed\n\npattern should be regular expression but is invalid: (?i)^pol-[";
    const { fake, onClose, user } = open({}, { "PUT policies/%2F/bad": new Refusal(refusal) });
    await fill(user, screen.getByLabelText("Name"), "bad");
    await fill(user, screen.getByLabelText("Pattern"), "(?i)^pol-[");
    expect(screen.getByText("This does not look like a regular expression the browser can read; the broker decides.")).toBeInTheDocument();
    await chooseSetting(user, "expires");
    await fill(user, screen.getByRole("textbox", { name: "expires" }), "1000");
    await user.click(screen.getByRole("button", { name: "Create policy" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("pattern should be regular expression but is invalid");
    expect(fake.writes()).toHaveLength(1);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText("Pattern")).toHaveValue("(?i)^pol-[");
    expect(screen.getByRole("textbox", { name: "expires" })).toHaveValue("1000");
  });

  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, string]>([
    ["a priority that is not whole", async (user) => {
      await user.clear(screen.getByLabelText("Priority"));
      await fill(user, screen.getByLabelText("Priority"), "1.5");
    }, "Priority is a whole number."],
    ["a key set twice", async (user) => {
      await user.click(screen.getByRole("button", { name: "Custom key" }));
      await fill(user, screen.getByRole("textbox", { name: "Key" }), "max-length");
      await fill(user, screen.getAllByRole("textbox", { name: "max-length" })[1], "2");
    }, "max-length is set twice."],
    ["an empty value", async (user) => {
      await user.clear(screen.getByRole("textbox", { name: "max-length" }));
    }, "Give max-length a value."],
    ["a definition that is not an object", async (user) => {
      await user.click(screen.getByRole("button", { name: "JSON" }));
      await user.clear(screen.getByRole("textbox", { name: "Definition JSON" }));
      await fill(user, screen.getByRole("textbox", { name: "Definition JSON" }), "[]");
    }, "The definition must be a JSON object."],
  ])("stops on %s with nothing sent", async (_case, act, message) => {
    const { fake, user } = open();
    await fill(user, screen.getByLabelText("Name"), "p");
    await fill(user, screen.getByLabelText("Pattern"), "^p");
    await chooseSetting(user, "max-length");
    await fill(user, screen.getByRole("textbox", { name: "max-length" }), "1");
    await act(user);
    await user.click(screen.getByRole("button", { name: "Create policy" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(fake.writes()).toEqual([]);
  });

  it("refuses a new policy whose name is taken in that vhost", async () => {
    const { fake, user } = open({}, { "GET policies/%2F/taken": { name: "taken" } });
    await fill(user, screen.getByLabelText("Name"), "taken");
    await fill(user, screen.getByLabelText("Pattern"), ".*");
    await chooseSetting(user, "message-ttl");
    await fill(user, screen.getByRole("textbox", { name: "message-ttl" }), "10");
    await user.click(screen.getByRole("button", { name: "Create policy" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("A policy named taken already exists in /. Edit that one instead.");
    expect(fake.writes()).toEqual([]);
  });

  it("edits a stored policy with its name and vhost fixed and its values filled in", async () => {
    const policy = { vhost: "ops", name: "caps", pattern: "^q", "apply-to": "quorum_queues", definition: { "max-length": 5, "x-n": [1] }, priority: 3 };
    const { fake, onClose, user } = open({ vhost: "ops", name: "caps", data: { policy, operator: false } });
    expect(screen.getByRole("heading", { name: "Edit policy" })).toBeInTheDocument();
    expect(screen.getByLabelText("Name")).toHaveAttribute("readonly");
    expect(screen.getByRole("combobox", { name: "Virtual host" })).toBeDisabled();
    expect(screen.getByRole("textbox", { name: "x-n" })).toHaveValue("[1]");
    await user.clear(screen.getByRole("textbox", { name: "max-length" }));
    await fill(user, screen.getByRole("textbox", { name: "max-length" }), "abc");
    await user.click(screen.getByRole("button", { name: "Remove x-n" }));
    await user.click(screen.getByRole("button", { name: "Save policy" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([["PUT policies/ops/caps", { pattern: "^q", definition: { "max-length": "abc" }, priority: 3, "apply-to": "quorum_queues" }]]);
    expect(toast.success).toHaveBeenCalledWith("Policy updated", { description: "caps on ops" });
  });
});
