import { render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { MountMark } from "./MountMark";

describe("MountMark", () => {
  afterEach(() => performance.clearMarks());

  it("marks app-mounted once after mounting, also when effects run twice", () => {
    expect(performance.getEntriesByName("app-mounted")).toHaveLength(0);
    const { container } = render(
      <StrictMode>
        <MountMark />
      </StrictMode>,
    );
    expect(performance.getEntriesByName("app-mounted", "mark")).toHaveLength(1);
    expect(container).toBeEmptyDOMElement();
  });
});
