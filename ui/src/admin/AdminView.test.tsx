import { screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { dropLive } from "../data/liveCache";
import { adminTab, renderWithConfirm } from "../test/adminTesting";
import { routedBroker } from "../test/routedBroker";
import AdminView from "./AdminView";

afterEach(() => dropLive(""));

describe("AdminView", () => {
  it("asks for a connection when the tab has none", () => {
    renderWithConfirm(<AdminView tab={adminTab("users", null, null)} shown active />);
    expect(screen.getByText("Admin needs a connection")).toBeInTheDocument();
    expect(screen.getByText("Open it from a connection's Admin folder.")).toBeInTheDocument();
  });

  it("opens Users for a tab without a section", async () => {
    routedBroker({ "GET users": [], "GET permissions": [], "GET topic-permissions": [], "GET user-limits": [] });
    renderWithConfirm(<AdminView tab={adminTab(null)} shown active />);
    expect(await screen.findByRole("grid", { name: "Users" })).toBeInTheDocument();
    expect(await screen.findByText("No users.")).toBeInTheDocument();
  });
});
