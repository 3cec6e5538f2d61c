import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { ConfirmHost } from "./ConfirmHost";
import { useConfirmStore } from "./confirmStore";
import { useConnectionsStore } from "../../data/connectionsStore";
import { confirmDestructive, isReadOnly } from "./safety";

function profile(fields: Partial<ConnectionSummary> & Pick<ConnectionSummary, "id" | "name">): ConnectionSummary {
  return { color: null, environment: "development", summary: "localhost:15672", readOnly: false, typedConfirmation: false, ...fields };
}

const profiles = [
  profile({ id: "dev", name: "Dev" }),
  profile({ id: "prod", name: "Billing", environment: "production", typedConfirmation: true }),
  profile({ id: "stage", name: "Staging box", environment: "staging", typedConfirmation: true }),
  profile({ id: "watch", name: "Watch only", readOnly: true }),
  profile({ id: "watch-prod", name: "Prod mirror", environment: "production", readOnly: true, typedConfirmation: true }),
];

const deleteQueue = { title: "Delete queue", message: "Gone for good.", confirmLabel: "Delete" };

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
  useConnectionsStore.setState({ profiles });
});

describe("isReadOnly", () => {
  it.each([
    ["a read-only profile", "watch", true],
    ["a read-only production profile", "watch-prod", true],
    ["a writable profile", "dev", false],
    ["a writable production profile", "prod", false],
    ["a connection missing from the list", "gone", false],
  ])("for %s: %s", (_case, id, readOnly) => {
    expect(isReadOnly(id)).toBe(readOnly);
  });

  it("follows the profile list as it changes", () => {
    expect(isReadOnly("dev")).toBe(false);
    useConnectionsStore.setState({ profiles: [profile({ id: "dev", name: "Dev", readOnly: true })] });
    expect(isReadOnly("dev")).toBe(true);
  });
});

// Asks on connection `id` through the host; answers the promise of the user's choice.
function ask(id: string, guard?: string) {
  const user = userEvent.setup();
  render(<ConfirmHost />);
  let answer!: Promise<boolean>;
  act(() => {
    answer = confirmDestructive(id, { ...deleteQueue, guard });
  });
  return { user, answer };
}

describe("confirmDestructive", () => {
  it.each([
    ["without typed confirmation", "dev"],
    ["missing from the list", "gone"],
  ])("on a profile %s asks a danger question with the button enabled and the focus on Cancel", async (_case, id) => {
    const { user, answer } = ask(id, "orders");
    expect(screen.queryByRole("textbox")).not.toBeInTheDocument();
    const button = screen.getByRole("button", { name: "Delete" });
    expect(button).toBeEnabled();
    expect(button).toHaveAttribute("data-variant", "destructive");
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveFocus();
    await user.click(button);
    await expect(answer).resolves.toBe(true);
  });

  it("on a production profile without a guard asks for the profile's own name", async () => {
    const { user, answer } = ask("prod");
    const field = screen.getByRole("textbox", { name: "Billing is production. Type Billing to confirm" });
    expect(field).toHaveFocus();
    expect(screen.getByRole("button", { name: "Delete" })).toBeDisabled();
    await user.type(field, "Billing{Enter}");
    await expect(answer).resolves.toBe(true);
  });

  it("on a production profile asks for the guard, and Cancel declines", async () => {
    const { user, answer } = ask("prod", "orders");
    expect(screen.getByRole("textbox", { name: "Billing is production. Type orders to confirm" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await expect(answer).resolves.toBe(false);
  });

  it("on another guarded profile names it a guarded connection", () => {
    ask("stage", "orders");
    expect(screen.getByRole("textbox", { name: "Staging box is a guarded connection. Type orders to confirm" })).toBeInTheDocument();
  });

  it.each([
    ["with spaces around it", " orders "],
    ["with a leading space", " orders"],
    ["with a trailing space", "orders "],
  ])("can confirm an object whose name is %s by typing it exactly", async (_case, name) => {
    const { user, answer } = ask("prod", name);
    await user.type(screen.getByRole("textbox"), name);
    expect(screen.getByRole("button", { name: "Delete" })).toBeEnabled();
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await expect(answer).resolves.toBe(true);
  });
});
