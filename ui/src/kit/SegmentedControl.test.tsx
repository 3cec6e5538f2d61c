import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Braces, FileText } from "lucide-react";
import { describe, expect, it, vi } from "vitest";
import { SegmentedControl } from "./SegmentedControl";

const kinds = [
  { value: "user", label: "User policies" },
  { value: "operator", label: "Operator policies" },
] as const;

describe("SegmentedControl", () => {
  it("is a named group whose chosen option is pressed", () => {
    render(<SegmentedControl aria-label="Kind of policy" value="operator" onChange={() => {}} options={kinds} />);
    const group = screen.getByRole("group", { name: "Kind of policy" });
    expect(group).toContainElement(screen.getByRole("button", { name: "User policies" }));
    expect(screen.getByRole("button", { name: "User policies" })).toHaveAttribute("aria-pressed", "false");
    expect(screen.getByRole("button", { name: "Operator policies" })).toHaveAttribute("aria-pressed", "true");
  });

  it("reports a click with the option's value, also on the chosen one", async () => {
    const onChange = vi.fn();
    render(<SegmentedControl aria-label="Kind of policy" value="user" onChange={onChange} options={kinds} />);
    await userEvent.click(screen.getByRole("button", { name: "Operator policies" }));
    await userEvent.click(screen.getByRole("button", { name: "User policies" }));
    expect(onChange.mock.calls).toEqual([["operator"], ["user"]]);
  });

  it("reaches every option by keyboard", async () => {
    const onChange = vi.fn();
    render(<SegmentedControl aria-label="Kind of policy" value="user" onChange={onChange} options={kinds} />);
    await userEvent.tab();
    await userEvent.tab();
    await userEvent.keyboard("{Enter}");
    expect(onChange).toHaveBeenCalledWith("operator");
  });

  it("with iconOnly exposes each option by its title and shows no label", () => {
    render(
      <SegmentedControl
        aria-label="View"
        iconOnly
        value="json"
        onChange={() => {}}
        options={[
          { value: "json", label: "JSON", icon: Braces, title: "Show as JSON" },
          { value: "text", label: "Text", icon: FileText, title: "Show as text" },
        ]}
      />,
    );
    const json = screen.getByRole("button", { name: "Show as JSON" });
    expect(json).toHaveAttribute("title", "Show as JSON");
    expect(json).toHaveTextContent(/^$/);
    expect(screen.getByRole("button", { name: "Show as text" })).toHaveAttribute("aria-pressed", "false");
  });
});
