import { describe, expect, it } from "vitest";
import { moveDialogData, publishDialogData } from "./dialogData";

describe("moveDialogData", () => {
  it.each<[unknown, ReturnType<typeof moveDialogData>]>([
    [undefined, { target: "queue", select: [], queue: "", exchange: "", routingKey: "" }],
    [
      { target: "origin", select: ["a", "b"], queue: "q", exchange: "x", routingKey: "rk" },
      { target: "origin", select: ["a", "b"], queue: "q", exchange: "x", routingKey: "rk" },
    ],
    [{ target: "discard", select: ["a", 1], queue: 5 }, { target: "queue", select: [], queue: "", exchange: "", routingKey: "" }],
    [JSON.parse('{"__proto__": {"target": "origin"}}'), { target: "queue", select: [], queue: "", exchange: "", routingKey: "" }],
    [["queue"], { target: "queue", select: [], queue: "", exchange: "", routingKey: "" }],
  ])("%j", (data, expected) => {
    expect(moveDialogData(data)).toEqual(expected);
  });
});

describe("publishDialogData", () => {
  it("takes each value of the right type", () => {
    expect(publishDialogData({ exchange: "shop", routingKey: 7, payload: "{}", properties: { app_id: "a" } })).toEqual({
      exchange: "shop",
      routingKey: undefined,
      payload: "{}",
      properties: { app_id: "a" },
    });
    expect(publishDialogData(null)).toEqual({ exchange: undefined, routingKey: undefined, payload: undefined, properties: undefined });
  });
});
