import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Meter } from "./Meter";
import type { Tone } from "./tone";

function fill(container: HTMLElement) {
  const meter = container.querySelector("[data-slot=meter]") as HTMLElement;
  return { meter, width: (meter.firstElementChild as HTMLElement).style.width, tone: meter.dataset.tone };
}

describe("Meter", () => {
  it.each([
    [5, 0, undefined, "0%", "ok"],
    [30, 100, undefined, "30%", "ok"],
    [75, 100, undefined, "75%", "warn"],
    [90, 100, undefined, "90%", "crit"],
    [250, 100, undefined, "100%", "crit"],
    [95, 100, "info", "95%", "info"],
    [NaN, 100, undefined, "0%", "ok"],
  ] as [number, number, Tone | undefined, string, Tone][])(
    "%s of %s with tone %s is %s full in %s",
    (value, max, tone, width, shownTone) => {
      const { container } = render(<Meter value={value} max={max} tone={tone} />);
      expect(fill(container)).toMatchObject({ width, tone: shownTone });
    },
  );

  it("is decorative", () => {
    const { container } = render(<Meter value={1} max={2} />);
    expect(fill(container).meter).toHaveAttribute("aria-hidden", "true");
  });
});
