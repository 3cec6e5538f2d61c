import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { LimitEditor } from "./LimitEditor";
import { PluginMissing } from "./PluginMissing";
import { TagEditor } from "./TagEditor";

function Tags({ start, onSubmit = vi.fn() }: { start: string[]; onSubmit?: () => void }) {
  const [tags, setTags] = useState(start);
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <TagEditor value={tags} onChange={setTags} />
      <output>{tags.join(",")}</output>
    </form>
  );
}

describe("TagEditor", () => {
  it("shows the known tags first, then the others, pressed when present, and toggles them", async () => {
    const user = userEvent.setup();
    render(<Tags start={["custom", "monitoring"]} />);
    const chips = screen.getAllByRole("button").map((chip) => [chip.textContent, chip.getAttribute("aria-pressed")]);
    expect(chips).toEqual([
      ["administrator", "false"],
      ["monitoring", "true"],
      ["policymaker", "false"],
      ["management", "false"],
      ["impersonator", "false"],
      ["custom", "true"],
    ]);
    await user.click(screen.getByRole("button", { name: "administrator" }));
    await user.click(screen.getByRole("button", { name: "monitoring" }));
    expect(screen.getByRole("status")).toHaveTextContent("custom,administrator");
  });

  it("adds a typed tag on Enter without submitting the form, and nothing for one already there", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<Tags start={["custom"]} onSubmit={onSubmit} />);
    const field = screen.getByRole("textbox", { name: "Custom tag" });
    await user.type(field, " ops {Enter}");
    await user.type(field, "custom{Enter}");
    expect(field).toHaveValue("");
    expect(screen.getByRole("status")).toHaveTextContent("custom,ops");
    expect(onSubmit).not.toHaveBeenCalled();
    await user.type(field, "late");
    await user.tab();
    expect(screen.getByRole("status")).toHaveTextContent("custom,ops,late");
  });
});

function Limit({ start, readOnly = false, onSet = vi.fn() }: { start?: number; readOnly?: boolean; onSet?: (value: number) => void }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <LimitEditor label="max-queues" value={value} readOnly={readOnly} onSet={onSet} onClear={() => setValue(undefined)} />
      <button type="button" onClick={() => setValue(42)}>
        From outside
      </button>
    </>
  );
}

describe("LimitEditor", () => {
  it.each([
    ["-1", true],
    ["0", true],
    ["-2", false],
    ["1.5", false],
    ["", false],
    ["5", false],
  ])("with %j over 5, Set is enabled: %s", async (text, enabled) => {
    const user = userEvent.setup();
    render(<Limit start={5} />);
    const field = screen.getByRole("spinbutton", { name: "max-queues" });
    await user.clear(field);
    if (text) await user.type(field, text);
    expect(screen.getByRole("button", { name: "Set" }).hasAttribute("disabled")).toBe(!enabled);
  });

  it("sets on Enter, resets when the value changes from outside, and clears", async () => {
    const user = userEvent.setup();
    const onSet = vi.fn();
    render(<Limit onSet={onSet} />);
    const field = screen.getByRole("spinbutton", { name: "max-queues" });
    expect(field).toHaveAttribute("placeholder", "no limit");
    expect(screen.getByRole("button", { name: "Clear" })).toBeDisabled();
    await user.type(field, "0{Enter}");
    expect(onSet).toHaveBeenCalledWith(0);
    await user.click(screen.getByRole("button", { name: "From outside" }));
    expect(field).toHaveValue(42);
    await user.click(screen.getByRole("button", { name: "Clear" }));
    expect(field).toHaveValue(null);
  });

  it("disables its buttons on a read-only connection with the tooltip", () => {
    render(<Limit start={3} readOnly />);
    for (const name of ["Set", "Clear"]) {
      expect(screen.getByRole("button", { name })).toBeDisabled();
      expect(screen.getByRole("button", { name })).toHaveAttribute("title", "This connection is read-only");
    }
  });
});

describe("PluginMissing", () => {
  it("names the plugin and the command that enables it", () => {
    render(<PluginMissing plugin="shovel" extra="rabbitmq_shovel rabbitmq_shovel_management" />);
    expect(screen.getByText("The shovel plugin is not enabled")).toBeInTheDocument();
    expect(screen.getByText("Enable it on every node, then reopen this view:")).toBeInTheDocument();
    expect(screen.getByText("rabbitmq-plugins enable rabbitmq_shovel rabbitmq_shovel_management")).toBeInTheDocument();
  });
});
