import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { Field, SectionTitle } from "./Field";
import { Input } from "./Input";
import { Label } from "./Label";

describe("Field", () => {
  it("with htmlFor labels that control, and clicking the label focuses it", async () => {
    render(
      <Field label="Name" htmlFor="queue-name" help="Letters, digits and dots.">
        <Input id="queue-name" />
      </Field>,
    );
    const field = screen.getByLabelText("Name");
    expect(field).toHaveAttribute("id", "queue-name");
    expect(screen.getByText("Name")).toHaveAttribute("data-slot", "label");
    expect(screen.getByText("Letters, digits and dots.")).toBeInTheDocument();
    expect(screen.queryByRole("group")).toBeNull();
    await userEvent.click(screen.getByText("Name"));
    expect(field).toHaveFocus();
  });

  it("without htmlFor is a group named by its label", () => {
    render(
      <Field label="Environment">
        <button type="button">Production</button>
        <button type="button">Staging</button>
      </Field>,
    );
    const group = screen.getByRole("group", { name: "Environment" });
    expect(group).toContainElement(screen.getByRole("button", { name: "Staging" }));
  });

  it("shows no help line without help", () => {
    const { container } = render(
      <Field label="Port" htmlFor="port">
        <Input id="port" />
      </Field>,
    );
    expect(container.firstElementChild!.children).toHaveLength(2);
  });
});

describe("Label", () => {
  it("keeps a double click on its text from selecting, but not a press on a control inside", () => {
    render(
      <Label>
        Prefetch <input aria-label="count" />
      </Label>,
    );
    const onText = fireEvent.mouseDown(screen.getByText(/Prefetch/), { detail: 2 });
    const onInput = fireEvent.mouseDown(screen.getByRole("textbox", { name: "count" }), { detail: 2 });
    expect(onText).toBe(false);
    expect(onInput).toBe(true);
  });
});

describe("SectionTitle", () => {
  it("is a heading", () => {
    render(<SectionTitle>Authentication</SectionTitle>);
    expect(screen.getByRole("heading", { name: "Authentication" })).toBeInTheDocument();
  });
});
