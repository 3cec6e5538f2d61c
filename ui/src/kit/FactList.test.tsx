import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { FactList } from "./FactList";

describe("FactList", () => {
  it("pairs each label with its value as a term and its definition", () => {
    render(
      <FactList
        rows={[
          { label: "vhost", value: "/" },
          { label: "node", value: "node-1" },
        ]}
      />,
    );
    const terms = screen.getAllByRole("term").map((term) => term.textContent);
    const values = screen.getAllByRole("definition").map((value) => value.textContent);
    expect(terms).toEqual(["vhost", "node"]);
    expect(values).toEqual(["/", "node-1"]);
  });
});
