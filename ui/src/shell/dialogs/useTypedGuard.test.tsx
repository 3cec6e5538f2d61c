import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { DialogFrame } from "./DialogFrame";
import { useConnectionsStore } from "../../data/connectionsStore";
import { useTypedGuard } from "./useTypedGuard";

function profile(fields: Partial<ConnectionSummary> & Pick<ConnectionSummary, "id" | "name">): ConnectionSummary {
  return { color: null, environment: "development", summary: "localhost:15672", readOnly: false, typedConfirmation: false, ...fields };
}

// A delete dialog as the views build them: its own button, enabled while the guard is satisfied.
function DeleteDialog({ connectionId, name, onDelete }: { connectionId: string; name: string; onDelete: () => void }) {
  const guard = useTypedGuard(connectionId, name);
  return (
    <DialogFrame
      title={`Delete ${name}?`}
      danger
      onClose={() => {}}
      footer={
        <button type="submit" form="delete" disabled={!guard.ok}>
          Delete queue
        </button>
      }
    >
      <form
        id="delete"
        onSubmit={(event) => {
          event.preventDefault();
          if (guard.ok) onDelete();
        }}
      >
        <p>{`The queue ${name} on ${guard.profileName} is removed.`}</p>
        <p>{guard.guarded ? "guarded" : "not guarded"}</p>
        {guard.field}
      </form>
    </DialogFrame>
  );
}

function renderDialog(connectionId: string, name = "orders") {
  const user = userEvent.setup();
  const onDelete = vi.fn();
  render(<DeleteDialog connectionId={connectionId} name={name} onDelete={onDelete} />);
  return { user, onDelete, button: screen.getByRole("button", { name: "Delete queue" }) };
}

beforeEach(() => {
  useConnectionsStore.setState({
    profiles: [
      profile({ id: "dev", name: "Dev" }),
      profile({ id: "prod", name: "Billing", environment: "production", typedConfirmation: true }),
      profile({ id: "stage", name: "Staging box", environment: "staging", typedConfirmation: true }),
    ],
  });
});

describe("useTypedGuard", () => {
  it.each([
    ["a profile without typed confirmation", "dev", "Dev"],
    ["a connection missing from the list", "gone", "this connection"],
  ])("on %s: not guarded, no field, the action enabled", (_case, id, profileName) => {
    const { button } = renderDialog(id);
    expect(screen.getByText("not guarded")).toBeInTheDocument();
    expect(screen.getByText(`The queue orders on ${profileName} is removed.`)).toBeInTheDocument();
    expect(screen.queryByRole("textbox")).not.toBeInTheDocument();
    expect(button).toBeEnabled();
  });

  it.each([
    ["production", "prod", "Billing is production. Type orders to confirm."],
    ["another environment", "stage", "Staging box is guarded. Type orders to confirm."],
  ])("on a guarded profile in %s shows the field, focused, with the action disabled", (_case, id, line) => {
    const { button } = renderDialog(id);
    expect(screen.getByText("guarded")).toBeInTheDocument();
    expect(screen.getByText((_content, element) => element?.tagName === "SPAN" && element.textContent === line)).toBeInTheDocument();
    const field = screen.getByRole("textbox", { name: "Type orders to confirm" });
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute("autocomplete", "off");
    expect(field).toHaveAttribute("spellcheck", "false");
    expect(button).toBeDisabled();
  });

  it.each([
    ["the name", "orders", "orders", true],
    ["the name with a leading and a trailing space", "orders", " orders ", false],
    ["the name with a capital", "orders", "Orders", false],
    ["a name with spaces around it, typed as it is", " orders ", " orders ", true],
    ["a name with spaces around it, typed without them", " orders ", "orders", false],
  ])("enables the action for %s only when typed exactly (name %j, typed %j)", async (_case, name, text, enabled) => {
    const { user, button } = renderDialog("prod", name);
    await user.type(screen.getByRole("textbox"), text);
    expect(button).toHaveProperty("disabled", !enabled);
  });

  it("lets Enter in the field act once the name is typed", async () => {
    const { user, onDelete } = renderDialog("prod");
    await user.type(screen.getByRole("textbox"), "order{Enter}");
    expect(onDelete).not.toHaveBeenCalled();
    await user.type(screen.getByRole("textbox"), "s{Enter}");
    expect(onDelete).toHaveBeenCalledTimes(1);
  });
});
