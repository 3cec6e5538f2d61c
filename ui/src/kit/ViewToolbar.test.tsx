import { render, screen } from "@testing-library/react";
import { ListIcon } from "lucide-react";
import { describe, expect, it } from "vitest";
import { Spacer, ViewTitle, ViewToolbar } from "./ViewToolbar";

describe("ViewTitle", () => {
  it("shows a text name with itself as tooltip, and the kind", () => {
    render(
      <ViewToolbar>
        <ViewTitle icon={ListIcon} name="orders.dead-letter" kind="12 in total" />
        <Spacer />
      </ViewToolbar>,
    );
    expect(screen.getByText("orders.dead-letter")).toHaveAttribute("title", "orders.dead-letter");
    expect(screen.getByText("12 in total")).toBeInTheDocument();
  });

  it("gives a name that isn't text no tooltip", () => {
    render(<ViewTitle name={<em>Users</em>} />);
    expect(screen.getByText("Users").parentElement).not.toHaveAttribute("title");
  });
});
