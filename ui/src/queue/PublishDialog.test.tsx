import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../data/liveCache";
import { connectProfiles, fakeBroker, profile, type BrokerCall } from "../test/fakeBroker";
import PublishDialog from "./PublishDialog";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

function broker() {
  return fakeBroker((call: BrokerCall) => {
    if (call.path === "vhosts?columns=name") return [{ name: "/" }, { name: "tenant-a" }];
    if (call.path.startsWith("exchanges/")) return [{ name: "", type: "direct", internal: false }];
    if (call.path.startsWith("bindings/")) return [];
    return null;
  });
}

const data = { exchange: "", routingKey: "orders", payload: '{"id":1}', properties: { app_id: "billing", headers: { tenant: "eu" } } };

beforeEach(() => connectProfiles(profile("c1")));
afterEach(() => dropLive(""));

describe("PublishDialog", () => {
  it("shows the form at once for a given virtual host, without asking for the list", async () => {
    const { calls } = broker();
    render(<PublishDialog context={{ connectionId: "c1", vhost: "/", data }} onClose={() => {}} />);
    expect(screen.getByRole("heading", { name: "Publish message" })).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Routing key" })).toHaveValue("orders");
    expect(screen.queryByRole("combobox", { name: "Virtual host" })).toBeNull();
    expect(calls.some((call) => call.path.startsWith("vhosts"))).toBe(false);
  });

  it("asks for a virtual host first, and starts the form afresh when it changes", async () => {
    const { calls } = broker();
    render(<PublishDialog context={{ connectionId: "c1", data }} onClose={() => {}} />);
    const user = userEvent.setup();
    expect(screen.getByText("Choose a virtual host to publish into.")).toBeInTheDocument();
    const choice = screen.getByRole<HTMLSelectElement>("combobox", { name: "Virtual host" });
    await screen.findByRole("option", { name: "tenant-a" });
    expect([...choice.options].map((option) => [option.text, option.disabled])).toEqual([
      ["Choose a vhost", true],
      ["/", false],
      ["tenant-a", false],
    ]);
    expect(screen.queryByRole("textbox", { name: "Routing key" })).toBeNull();

    await user.selectOptions(choice, "tenant-a");
    const routingKey = screen.getByRole("textbox", { name: "Routing key" });
    expect(routingKey).toHaveValue("orders");
    await user.clear(routingKey);
    await user.type(routingKey, "edited");
    await user.selectOptions(choice, "/");
    expect(screen.getByRole("textbox", { name: "Routing key" })).toHaveValue("orders");
    expect(calls.filter((call) => call.path === "vhosts?columns=name")).toHaveLength(1);
  });
});
