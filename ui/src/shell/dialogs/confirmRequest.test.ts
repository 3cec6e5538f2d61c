import { describe, expect, it } from "vitest";
import { destructiveRequest, type ProfileSafety } from "./confirmRequest";

const action = { title: "Delete queue", message: "Gone for good.", confirmLabel: "Delete" };

function profile(fields: Partial<ProfileSafety>): ProfileSafety {
  return { id: "p1", name: "Billing", environment: "development", readOnly: false, typedConfirmation: false, ...fields };
}

describe("destructiveRequest", () => {
  it.each([
    ["a profile without typed confirmation", profile({})],
    ["a connection missing from the list", undefined],
  ])("asks nothing to be typed on %s", (_case, entry) => {
    expect(destructiveRequest(entry, { ...action, guard: "orders" })).toEqual({ ...action, danger: true });
  });

  it.each([
    ["production, with a guard", "production", "orders", "orders", "Billing is production. Type"],
    ["production, without a guard", "production", undefined, "Billing", "Billing is production. Type"],
    ["staging, with a guard", "staging", "orders", "orders", "Billing is a guarded connection. Type"],
    ["test, without a guard", "test", undefined, "Billing", "Billing is a guarded connection. Type"],
    ["production, with an empty guard", "production", "", "Billing", "Billing is production. Type"],
    ["staging, with a blank guard", "staging", "  ", "Billing", "Billing is a guarded connection. Type"],
  ])("on a guarded profile in %s", (_case, environment, guard, typed, typedLabel) => {
    const request = destructiveRequest(profile({ environment, typedConfirmation: true }), { ...action, guard });
    expect(request).toEqual({ ...action, danger: true, typed, typedLabel });
  });

  it("keeps a guard with white space as it is", () => {
    const request = destructiveRequest(profile({ typedConfirmation: true }), { ...action, guard: " orders " });
    expect(request.typed).toBe(" orders ");
  });
});
