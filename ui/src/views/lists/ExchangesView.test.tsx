import { fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { dropLive } from "../../data/liveCache";
import { useDialogStore } from "../../shell/dialogs/dialogStore";
import type { Tab } from "../../shell/tabs/tab";
import { renderWithConfirm } from "../../test/adminTesting";
import { connectProfiles, fakeBroker, profile } from "../../test/fakeBroker";
import ExchangesView from "./ExchangesView";

const tab: Tab = {
  id: "exchanges-tab",
  kind: "exchanges",
  connection: { id: "c1", name: "Billing", summary: "" },
  vhost: "shop",
  name: null,
  section: null,
  view: null,
  focus: null,
};

const all = [
  { name: "", vhost: "shop", type: "direct", durable: true },
  { name: "amq.direct", vhost: "shop", type: "direct", durable: true },
  { name: "amq.topic", vhost: "shop", type: "topic", durable: true },
  { name: "orders", vhost: "shop", type: "topic", durable: true, internal: true },
];

function broker() {
  return fakeBroker(({ path }) => {
    if (!path.startsWith("exchanges/shop?")) return null;
    const params = new URLSearchParams(path.slice(path.indexOf("?") + 1));
    const name = params.get("name");
    const items =
      name === null
        ? all
        : params.get("use_regex")
          ? all.filter((entry) => new RegExp(name).test(entry.name))
          : all.filter((entry) => entry.name.includes(name));
    return { items, filtered_count: items.length, total_count: all.length, page_count: 1 };
  });
}

beforeEach(() => useDialogStore.setState({ open: null }));
afterEach(() => dropLive(""));

describe("ExchangesView", () => {
  it("leaves the system exchanges out until the switch asks for them", async () => {
    const fake = broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<ExchangesView tab={tab} shown active />);
    const grid = await screen.findByRole("grid", { name: "Exchanges" });
    await within(grid).findByText("orders");
    expect(fake.calls[0].path).toContain("&name=%5E(%3F!amq%5C.).%2B&use_regex=true&sort=name");
    expect(within(grid).queryByText("amq.topic")).toBeNull();
    const user = userEvent.setup({ delay: null });
    await user.click(screen.getByRole("switch", { name: "Show system exchanges" }));
    await within(grid).findByText("amq.topic");
    expect(within(grid).getByText("(AMQP default)")).toBeInTheDocument();
  });

  it("removes the amq. exchanges a filter finds while the switch is off, so the list can be empty", async () => {
    broker();
    connectProfiles(profile("c1"));
    renderWithConfirm(<ExchangesView tab={tab} shown active />);
    const grid = await screen.findByRole("grid", { name: "Exchanges" });
    await within(grid).findByText("orders");
    const user = userEvent.setup({ delay: null });
    await user.type(screen.getByPlaceholderText("Filter by name (regex ok)"), "amq");
    expect(await screen.findByText("No exchange matches the filter.")).toBeInTheDocument();
    expect(document.querySelector("[data-slot=list-count-figure]")).toHaveTextContent("0");
  });

  it("disables deleting a system exchange and publishing on a read-only profile", async () => {
    broker();
    connectProfiles(profile("c1", { readOnly: true }));
    renderWithConfirm(<ExchangesView tab={tab} shown active />);
    const grid = await screen.findByRole("grid", { name: "Exchanges" });
    fireEvent.contextMenu(await within(grid).findByText("orders"));
    expect(await screen.findByRole("menuitem", { name: "Publish…" })).toHaveAttribute("data-disabled");
    expect(screen.getByRole("menuitem", { name: "Delete exchange…" })).toHaveAttribute("data-disabled");
    expect(screen.queryByRole("button", { name: "New exchange" })).toBeNull();
    const user = userEvent.setup({ delay: null });
    await user.keyboard("{Escape}");
    const inspector = await screen.findByRole("complementary", { name: "Exchange" });
    expect(within(inspector).getByRole("button", { name: "Bindings" })).toBeInTheDocument();
    expect(within(inspector).queryByRole("button", { name: "Publish…" })).toBeNull();
  });
});
