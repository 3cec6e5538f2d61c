import * as Dialog from "@radix-ui/react-dialog";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { FilterInput } from "./FilterInput";

function Filter({ initial = "", placeholder }: { initial?: string; placeholder?: string }) {
  const [value, setValue] = useState(initial);
  return <FilterInput value={value} onChange={setValue} placeholder={placeholder} />;
}

describe("FilterInput", () => {
  it("is a search field named Filter, without spell check", () => {
    render(<Filter />);
    const field = screen.getByRole("searchbox", { name: "Filter" });
    expect(field).toHaveAttribute("spellcheck", "false");
  });

  it("reports every change", async () => {
    const onChange = vi.fn();
    render(<FilterInput value="" onChange={onChange} placeholder="Search queues" />);
    await userEvent.type(screen.getByRole("searchbox", { name: "Search queues" }), "o");
    expect(onChange).toHaveBeenCalledWith("o");
  });

  it("clears on Escape and keeps the key from handlers around it", async () => {
    const outer = vi.fn();
    render(
      <div onKeyDown={outer}>
        <Filter initial="orders" />
      </div>,
    );
    const field = screen.getByRole("searchbox");
    field.focus();
    await userEvent.keyboard("{Escape}");
    expect(field).toHaveValue("");
    expect(outer).not.toHaveBeenCalled();
  });

  it("passes Escape on when it is already empty", async () => {
    const outer = vi.fn();
    render(
      <div onKeyDown={(event) => outer(event.key)}>
        <Filter />
      </div>,
    );
    screen.getByRole("searchbox").focus();
    await userEvent.keyboard("{Escape}");
    expect(outer).toHaveBeenCalledWith("Escape");
  });

  it("inside a dialog, clears first and closes the dialog only on the next Escape", async () => {
    render(
      <Dialog.Root defaultOpen>
        <Dialog.Content aria-describedby={undefined}>
          <Dialog.Title>Move messages</Dialog.Title>
          <Filter initial="dlq" />
        </Dialog.Content>
      </Dialog.Root>,
    );
    const field = screen.getByRole("searchbox");
    field.focus();
    await userEvent.keyboard("{Escape}");
    expect(field).toHaveValue("");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
