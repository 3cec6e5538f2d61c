import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import { connectProfiles, fakeBroker, profile, type BrokerCall } from "../../test/fakeBroker";
import { PublishForm } from "./PublishForm";


vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

const exchanges = [
  { name: "", type: "direct", internal: false },
  { name: "orders", type: "topic", internal: false },
  { name: "amq.topic", type: "topic", internal: false },
  { name: "hidden", type: "fanout", internal: true },
  { name: "guarded", type: "direct", internal: false, arguments: { "alternate-exchange": "unrouted" } },
];
const bindings = [
  { source: "", destination: "eu", destination_type: "queue", routing_key: "eu", arguments: {} },
  { source: "orders", destination: "eu", destination_type: "queue", routing_key: "order.eu.*", arguments: {} },
  { source: "orders", destination: "all", destination_type: "queue", routing_key: "#", arguments: {} },
];

function broker(publishAnswers: boolean[] = []) {
  return fakeBroker((call: BrokerCall) => {
    if (call.path.startsWith("exchanges/%2F?")) return exchanges;
    if (call.path === "bindings/%2F") return bindings;
    if (call.path.endsWith("/publish")) {
      const routed = publishAnswers.shift();
      if (routed === undefined) throw "Connection refused";
      return { routed };
    }
    return null;
  });
}

describe("PublishForm", () => {
  beforeEach(() => {
    connectProfiles(profile("c1"), profile("ro", { readOnly: true }), profile("prod", { environment: "production", typedConfirmation: true }));
  });
  afterEach(() => dropLive(""));

  it("predicts the queues, offers the exchanges, and publishes the run with one set of properties", async () => {
    const { writes } = broker([true, true, false]);
    const onPublished = vi.fn();
    render(<PublishForm connectionId="c1" vhost="/" exchange="orders" routingKey="order.eu.created" payload='{"id":1}' onPublished={onPublished} />);
    const routing = screen.getByRole("region", { name: "Routing" });
    await waitFor(() => expect(within(routing).getByText("Delivered to 2 queues")).toBeInTheDocument());
    expect(within(routing).getAllByText(/^(eu|all)$/).map((node) => node.textContent)).toEqual(["eu", "all"]);
    expect(within(routing).getByText("order.eu.*")).toBeInTheDocument();
    expect([...screen.getByRole<HTMLSelectElement>("combobox", { name: "Exchange" }).options].map((o) => o.text)).toEqual([
      "(default)",
      "guarded",
      "orders",
      "amq.topic",
    ]);
    expect(screen.getByText("valid JSON")).toBeInTheDocument();

    const user = userEvent.setup({ delay: null });
    const times = screen.getByRole("textbox", { name: "Times" });
    await user.clear(times);
    await user.type(times, "3");
    await user.click(screen.getByRole("button", { name: /Publish 3 times/ }));
    await waitFor(() => expect(onPublished).toHaveBeenCalledTimes(1));
    const posts = writes();
    expect(posts).toHaveLength(3);
    expect(posts[0].path).toBe("exchanges/%2F/orders/publish");
    expect(posts[0].body).toEqual({
      properties: { delivery_mode: 2, content_type: "application/json" },
      routing_key: "order.eu.created",
      payload: '{"id":1}',
      payload_encoding: "string",
    });
    expect(toast.warning).toHaveBeenCalledWith("3 messages published, but only 2 were routed to a queue");
  });

  it("publishes to the default exchange through amq.default, and Ctrl+Enter publishes", async () => {
    const { writes } = broker([true]);
    render(<PublishForm connectionId="c1" vhost="/" routingKey="eu" />);
    await waitFor(() => expect(screen.getByText("Delivered to 1 queue")).toBeInTheDocument());
    const user = userEvent.setup({ delay: null });
    await user.click(screen.getByRole("textbox", { name: "Routing key" }));
    await user.keyboard("{Control>}{Enter}{/Control}");
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Message published, routed to 1 queue"));
    expect(writes()[0].path).toBe("exchanges/%2F/amq.default/publish");
  });

  it("says an alternate exchange may take what no binding routes", async () => {
    broker();
    render(<PublishForm connectionId="c1" vhost="/" exchange="guarded" routingKey="x" />);
    await waitFor(() => expect(screen.getByText("Delivered to 0 queues")).toBeInTheDocument());
    expect(screen.getByText(/Alternate exchanges aren't followed here/)).toBeInTheDocument();
    expect(screen.queryByText(/The broker drops the message/)).toBeNull();
  });

  it("blocks on a bad header, priority or base64 and sends nothing", async () => {
    const { writes } = broker([true]);
    render(<PublishForm connectionId="c1" vhost="/" exchange="orders" />);
    const user = userEvent.setup({ delay: null });
    await user.click(screen.getByRole("button", { name: "Add header" }));
    await user.type(screen.getByRole("textbox", { name: "Header key" }), "n");
    await user.selectOptions(screen.getByRole("combobox", { name: "Header type" }), "number");
    expect(screen.getByRole("status")).toHaveTextContent('Header "n" is not a number');
    const publish = screen.getByRole("button", { name: /^Publish/ });
    expect(publish).toBeDisabled();
    expect(publish.parentElement).toHaveAttribute("title", 'Header "n" is not a number');
    await user.type(screen.getByRole("textbox", { name: "Header value" }), "4");
    expect(publish).toBeEnabled();

    await user.type(screen.getByLabelText("priority"), "300");
    expect(screen.getByRole("status")).toHaveTextContent("Priority is a number");
    await user.clear(screen.getByLabelText("priority"));

    await user.click(screen.getByRole("button", { name: "Base64" }));
    await user.type(screen.getByRole("textbox", { name: "Payload" }), "not base64!");
    expect(screen.getByRole("status")).toHaveTextContent("Payload is not valid base64");
    await user.keyboard("{Control>}{Enter}{/Control}");
    expect(writes()).toEqual([]);
  });

  it("publishes nothing on a read-only connection", async () => {
    const { writes } = broker([true]);
    render(<PublishForm connectionId="ro" vhost="/" />);
    expect(screen.getByText(/so publishing is disabled/)).toBeInTheDocument();
    const publish = screen.getByRole("button", { name: /^Publish/ });
    expect(publish).toBeDisabled();
    await userEvent.setup({ delay: null }).keyboard("{Control>}{Enter}{/Control}");
    expect(writes()).toEqual([]);
  });

  it("warns on production and tells a failed run how far it got", async () => {
    broker([true]);
    render(<PublishForm connectionId="prod" vhost="/" exchange="orders" />);
    expect(screen.getByRole("alert")).toHaveTextContent("Publishing to a production connection. Real consumers will process this message.");
    const user = userEvent.setup({ delay: null });
    const times = screen.getByRole("textbox", { name: "Times" });
    await user.clear(times);
    await user.type(times, "3");
    await user.click(screen.getByRole("button", { name: /Publish 3 times/ }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Published 1 of 3, then failed: Connection refused"));
  });
});
