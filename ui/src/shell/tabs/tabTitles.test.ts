import { describe, expect, it } from "vitest";
import type { Tab } from "./tab";
import { crumbLabel, exchangeLabel, tabSubtitle, tabTitle, tabTooltip } from "./tabTitles";

const billing = { id: "c1", name: "Billing", summary: "http://billing:15672" };

function tab(fields: Partial<Tab>): Tab {
  return { id: "t", kind: "overview", connection: billing, vhost: null, name: null, section: null, view: null, focus: null, ...fields };
}

describe("tab titles", () => {
  it.each<[Partial<Tab>, string, string]>([
    [{ kind: "queue", vhost: "/", name: "orders" }, "orders", "orders"],
    [{ kind: "queue", name: null }, "", ""],
    [{ kind: "exchange", vhost: "/", name: "" }, "(AMQP default)", "(AMQP default)"],
    [{ kind: "exchange", name: "amq.topic" }, "amq.topic", "amq.topic"],
    [{ kind: "admin", section: "flags" }, "Admin · Feature flags", "Feature flags"],
    [{ kind: "admin", section: null }, "Admin · Admin", "Admin"],
    [{ kind: "admin", section: "unknown" }, "Admin · Admin", "Admin"],
    [{ kind: "queues", vhost: "billing" }, "Queues · billing", "Queues"],
    [{ kind: "streams", vhost: "/" }, "Streams · /", "Streams"],
    [{ kind: "exchanges", vhost: "/" }, "Exchanges · /", "Exchanges"],
    [{ kind: "topology", vhost: "/" }, "Topology · /", "Topology"],
    [{ kind: "queues" }, "Queues", "Queues"],
    [{ kind: "nodes", vhost: "/" }, "Nodes", "Nodes"],
    [{ kind: "global", connection: null }, "All clusters", "All clusters"],
  ])("titles %j as %s (last crumb %s)", (fields, title, crumb) => {
    expect(tabTitle(tab(fields))).toBe(title);
    expect(crumbLabel(tab(fields))).toBe(crumb);
  });

  it("names the connection, or the workspace without one", () => {
    expect(tabSubtitle(tab({}))).toBe("Billing");
    expect(tabSubtitle(tab({ connection: null }))).toBe("Workspace");
  });

  it("labels the default exchange", () => {
    expect(exchangeLabel("")).toBe("(AMQP default)");
    expect(exchangeLabel("x")).toBe("x");
  });

  it.each<[Partial<Tab>, number | null, string]>([
    [{ kind: "queue", vhost: "/", name: "orders" }, 1, "orders · vhost /\nBilling · http://billing:15672\nIn pane 2"],
    [{ kind: "exchange", vhost: null, name: "" }, null, "(AMQP default)\nBilling · http://billing:15672"],
    [{ kind: "queues", vhost: "/" }, null, "Queues · /\nBilling · http://billing:15672"],
    [{ kind: "global", connection: null }, 0, "All clusters\nWorkspace\nIn pane 1"],
  ])("gives %j in pane %s the tooltip %j", (fields, pane, tooltip) => {
    expect(tabTooltip(tab(fields), pane)).toBe(tooltip);
  });
});
