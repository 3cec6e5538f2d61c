import { describe, expect, it } from "vitest";
import type { FoundObject } from "../palette";
import { profileFixture } from "../test/connectionFixtures";
import { enterTarget, searchRows, type SearchRow } from "./searchRows";

const prod = profileFixture("p", { name: "billing-prod", environment: "production" });
const stage = profileFixture("s", { name: "billing-stage", environment: "staging" });
const dev = profileFixture("d", { name: "orders-dev", environment: "development" });

const found = (cid: string, kind: FoundObject["kind"], vhost: string, name: string): FoundObject => ({ cid, kind, vhost, name });

const keys = (rows: SearchRow[]) => rows.map((row) => row.key);

describe("searchRows", () => {
  it("lists per folder and profile the views, then each vhost with its objects", () => {
    const rows = searchRows([prod, stage, dev], new Set(["p", "s"]), " Orders ", [
      found("s", "queue", "zeta", "orders"),
      found("s", "vhost", "orders-vh", "orders-vh"),
      found("s", "exchange", "alpha", "orders.x"),
      found("s", "queue", "alpha", "orders.dlq"),
    ]);
    expect(keys(rows)).toEqual([
      "env:staging",
      "profile:s",
      "vhost:s:alpha",
      "obj:s:exchange:alpha:orders.x",
      "obj:s:queue:alpha:orders.dlq",
      "vhost:s:orders-vh",
      "vhost:s:zeta",
      "obj:s:queue:zeta:orders",
      "env:development",
      "profile:d",
    ]);
  });

  it("offers the views of connected profiles only", () => {
    const rows = searchRows([prod, dev], new Set(["p"]), "conn", []);
    expect(keys(rows)).toEqual(["env:production", "profile:p", "view:p:Connections"]);
  });

  it("finds admin sections by their label", () => {
    expect(keys(searchRows([prod], new Set(["p"]), "polic", []))).toEqual(["env:production", "profile:p", "view:p:Policies"]);
  });

  it("shows a disconnected profile whose name matches", () => {
    const rows = searchRows([dev], new Set(), "orders", []);
    expect(rows[1]).toEqual({ kind: "profile", key: "profile:d", profile: dev, connected: false });
  });

  it("counts every profile of a folder in its heading", () => {
    const rows = searchRows([prod, { ...stage, environment: "production" }], new Set(), "stage", []);
    expect(rows[0]).toMatchObject({ kind: "environment", label: "Production", count: 2 });
  });

  it("gives nothing for a blank query", () => {
    expect(searchRows([prod], new Set(["p"]), "  ", [])).toEqual([]);
  });
});

describe("enterTarget", () => {
  it("prefers the first row below the profiles, else the first profile", () => {
    const rows = searchRows([dev, prod], new Set(["p"]), "o", []);
    expect(enterTarget(rows)?.key).toBe("view:p:Overview");
    expect(enterTarget(searchRows([dev], new Set(), "orders", []))?.key).toBe("profile:d");
    expect(enterTarget([])).toBeNull();
  });
});
