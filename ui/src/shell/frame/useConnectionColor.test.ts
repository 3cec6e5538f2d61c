import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { neutralColor } from "../../kit/connectionColor";
import { useConnectionsStore } from "../../data/connectionsStore";
import { useConnectionColor } from "./useConnectionColor";

function profile(id: string, color: string | null): ConnectionSummary {
  return { id, name: id, color, environment: "development", summary: "localhost:15672", readOnly: false, typedConfirmation: false };
}

describe("useConnectionColor", () => {
  beforeEach(() => useConnectionsStore.setState({ profiles: [profile("hello", "#111111"), profile("Hello World", null)] }));

  it.each([
    ["no connection", null, neutralColor],
    ["a profile with a stored colour", "hello", "#111111"],
    ["a profile without one", "Hello World", "#B4448F"],
    ["an id not in the profile list", "polygenelubricants", "#4FA25A"],
  ])("gives %s its colour", (_case, id, color) => {
    expect(renderHook(() => useConnectionColor(id)).result.current).toBe(color);
  });

  it("follows a colour changed in the profile list", () => {
    const { result } = renderHook(() => useConnectionColor("Hello World"));
    act(() => useConnectionsStore.setState({ profiles: [profile("Hello World", "#C9912C")] }));
    expect(result.current).toBe("#C9912C");
  });
});
