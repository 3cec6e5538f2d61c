import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { ConfirmHost } from "./ConfirmHost";
import type { ConfirmRequest } from "./confirmRequest";
import { confirm, useConfirmStore } from "./confirmStore";

const plain: ConfirmRequest = { title: "Reload views", message: "Every view reloads.\nFilters stay.", confirmLabel: "Reload" };
const danger: ConfirmRequest = { title: "Delete queue", message: "Gone for good.", confirmLabel: "Delete", danger: true };
const typed: ConfirmRequest = { ...danger, typed: "orders", typedLabel: "Billing is production. Type" };

// Renders the host and puts `request` to the user; answers the promise of the user's choice.
function ask(request: ConfirmRequest) {
  const user = userEvent.setup();
  render(<ConfirmHost />);
  let answer!: Promise<boolean>;
  act(() => {
    answer = confirm(request);
  });
  return { user, answer };
}

beforeEach(() => {
  useConfirmStore.setState({ pending: null });
});

describe("a plain question", () => {
  it("shows its title and its message with the line breaks, and starts on the confirm button", () => {
    ask(plain);
    expect(screen.getByRole("dialog", { name: "Reload views" })).toBeInTheDocument();
    expect(screen.getByText(/Every view reloads/).textContent).toBe("Every view reloads.\nFilters stay.");
    expect(screen.getByRole("button", { name: "Reload" })).toHaveFocus();
    expect(screen.getByRole("button", { name: "Reload" })).toHaveAttribute("data-variant", "primary");
    expect(screen.queryByRole("textbox")).not.toBeInTheDocument();
  });

  it.each([
    ["the confirm button", "Reload", true],
    ["Cancel", "Cancel", false],
    ["the close button", "Close", false],
  ])("answers from %s and goes away", async (_case, button, value) => {
    const { user, answer } = ask(plain);
    await user.click(screen.getByRole("button", { name: button }));
    await expect(answer).resolves.toBe(value);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("answers false on Escape", async () => {
    const { user, answer } = ask(plain);
    await user.keyboard("{Escape}");
    await expect(answer).resolves.toBe(false);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("answers true on Enter, since the confirm button has the focus", async () => {
    const { user, answer } = ask(plain);
    await user.keyboard("{Enter}");
    await expect(answer).resolves.toBe(true);
  });

  it("names its cancel button as asked", () => {
    ask({ ...plain, cancelLabel: "Keep them" });
    expect(screen.getByRole("button", { name: "Keep them" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Cancel" })).not.toBeInTheDocument();
  });
});

describe("a danger question", () => {
  it("starts on Cancel with the destructive button enabled, so Enter declines", async () => {
    const { user, answer } = ask(danger);
    const confirmButton = screen.getByRole("button", { name: "Delete" });
    expect(confirmButton).toBeEnabled();
    expect(confirmButton).toHaveAttribute("data-variant", "destructive");
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveFocus();
    await user.keyboard("{Enter}");
    await expect(answer).resolves.toBe(false);
  });
});

describe("a question with a text to type", () => {
  it("labels the field with the text and focuses it, with the confirm button disabled", () => {
    ask(typed);
    const field = screen.getByRole("textbox", { name: "Billing is production. Type orders to confirm" });
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute("id", "confirm-typed");
    expect(field).toHaveAttribute("autocomplete", "off");
    expect(field).toHaveAttribute("spellcheck", "false");
    expect(screen.getByRole("button", { name: "Delete" })).toBeDisabled();
  });

  it("labels the field \"Type\" when no label is given", () => {
    ask({ ...danger, typed: "orders" });
    expect(screen.getByRole("textbox", { name: "Type orders to confirm" })).toBeInTheDocument();
  });

  it.each([
    ["the name", "orders", "orders", true],
    ["the name with a leading and a trailing space", "orders", " orders ", true],
    ["the name with a capital", "orders", "Orders", false],
    ["a part of the name", "orders", "order", false],
    ["a name with spaces around it, typed as it is", " orders ", " orders ", true],
    ["a name ending in a space, typed as it is", "orders ", "orders ", true],
    ["a name with spaces around it, typed without them", " orders ", "orders", false],
  ])("with %s: guard %j, typed %j, enabled %s", async (_case, guard, text, enabled) => {
    const { user } = ask({ ...typed, typed: guard });
    await user.type(screen.getByRole("textbox"), text);
    expect(screen.getByRole("button", { name: "Delete" })).toHaveProperty("disabled", !enabled);
  });

  it("confirms on Enter in the field once the text matches, and not before", async () => {
    const { user, answer } = ask(typed);
    const field = screen.getByRole("textbox");
    await user.type(field, "Orders{Enter}");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await user.clear(field);
    await user.type(field, " orders {Enter}");
    await expect(answer).resolves.toBe(true);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("keeps the spaces of the text to type visible in its label", () => {
    ask({ ...typed, typed: " orders " });
    const label = screen.getByText("to confirm", { exact: false });
    expect(label.querySelector("b")?.textContent).toBe(" orders ");
  });
});

describe("one question at a time", () => {
  it("answers the pending question false when a new one comes, and shows the new one", async () => {
    const { user, answer: first } = ask(typed);
    await user.type(screen.getByRole("textbox"), "ord");
    let second!: Promise<boolean>;
    act(() => {
      second = confirm({ ...typed, title: "Purge queue" });
    });
    await expect(first).resolves.toBe(false);
    expect(screen.getByRole("dialog", { name: "Purge queue" })).toBeInTheDocument();
    expect(screen.getByRole("textbox")).toHaveValue("");
    await user.type(screen.getByRole("textbox"), "orders{Enter}");
    await expect(second).resolves.toBe(true);
  });
});
