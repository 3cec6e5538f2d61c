import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { CountCell, RateCell } from "./cells";

/** The cell's text and tone attribute (none for the plain text colour). */
function shown(element: React.ReactElement) {
  const { container } = render(element);
  const span = container.firstElementChild as HTMLElement;
  return { text: span.textContent, tone: span.getAttribute("data-tone") };
}

describe("CountCell", () => {
  it.each<[string, number | null | undefined, { warn?: boolean; danger?: boolean }, string, string | null]>([
    ["missing", undefined, {}, "–", "idle"],
    ["null", null, { danger: true }, "–", "idle"],
    ["not a number", Number.NaN, {}, "–", "idle"],
    ["zero, even when flagged", 0, { warn: true, danger: true }, "0", "idle"],
    ["grouped en-US", 1234567, {}, "1,234,567", null],
    ["rounded", 2.6, {}, "3", null],
    ["a warning", 12, { warn: true }, "12", "warn"],
    ["a danger", 12, { danger: true }, "12", "crit"],
    ["danger over warning", 1500, { warn: true, danger: true }, "1,500", "crit"],
  ])("shows %s", (_case, n, flags, text, tone) => {
    expect(shown(<CountCell n={n} {...flags} />)).toEqual({ text, tone });
  });

  it("colours the tones with the theme's faint, warning and danger text", () => {
    expect(render(<CountCell n={0} />).container.firstElementChild).toHaveClass("text-fg-3");
    expect(render(<CountCell n={5} warn />).container.firstElementChild).toHaveClass("text-warn");
    expect(render(<CountCell n={5} danger />).container.firstElementChild).toHaveClass("text-danger");
    expect(render(<CountCell n={5} />).container.firstElementChild).not.toHaveAttribute("class");
  });
});

describe("RateCell", () => {
  it.each<[string, number | null | undefined, string, string | null]>([
    ["missing", undefined, "–", "idle"],
    ["null", null, "–", "idle"],
    ["zero", 0, "0", "idle"],
    ["one decimal below 10", 3.14, "3.1/s", null],
    ["a trailing .0 dropped", 2.04, "2/s", null],
    ["a small rate", 0.25, "0.3/s", null],
    ["just below 10", 9.94, "9.9/s", null],
    ["10 as a whole number", 10, "10/s", null],
    ["rounded from 10", 10.6, "11/s", null],
    ["large rates grouped, not shortened", 12500.4, "12,500/s", null],
  ])("shows %s", (_case, rate, text, tone) => {
    expect(shown(<RateCell rate={rate} />)).toEqual({ text, tone });
  });
});
