// 500 message records with JSON payloads just under 50,000 bytes, the same on every run: orders with
// a customer, an address and many lines, as a fetch of big messages gives them.
import type { MessageRecord } from "../../src/data/messages";

export const recordCount = 500;
export const payloadLimit = 50_000;

function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return state / 2 ** 32;
  };
}

function payload(index: number, random: () => number): string {
  const order = {
    id: `order-${index}`,
    total: Math.round(random() * 50_000) / 100,
    customer: { name: `Customer ${index}`, address: { city: ["Berlin", "Lyon", "Porto", "Oslo"][index % 4], street: `Street ${index}` } },
    lines: [] as unknown[],
  };
  // Lines are added while the text stays under the limit: each adds its own text and a comma.
  let length = JSON.stringify(order).length;
  for (;;) {
    const next = { sku: `sku-${Math.floor(random() * 1e6)}`, qty: 1 + Math.floor(random() * 9), price: Math.round(random() * 1e4) / 100, note: "handle with care" };
    const added = JSON.stringify(next).length + (order.lines.length > 0 ? 1 : 0);
    if (length + added >= payloadLimit) break;
    order.lines.push(next);
    length += added;
  }
  return JSON.stringify(order);
}

export function benchRecords(): MessageRecord[] {
  const random = generator(50_000);
  return Array.from({ length: recordCount }, (_, index) => {
    const text = payload(index, random);
    return {
      payload_bytes: text.length,
      redelivered: false,
      exchange: "shop",
      routing_key: `orders.${["eu", "us"][index % 2]}.created`,
      properties: { content_type: "application/json", headers: { "x-tenant": index % 3 === 0 ? "eu" : "us" } },
      payload: text,
      payload_encoding: "string",
      fingerprint: index.toString(16).padStart(20, "0"),
    };
  });
}

/** Five clauses: a regular expression, a deep payload path, a header, a number and a substring. */
export const benchFilter =
  "payload ~ /order-4\\d\\d\"/ and payload.customer.address.city = Berlin and headers.x-tenant = eu and payload.total > 100 and routing_key ~ .eu.";

/** The filter's regular expression alone: every payload goes to the worker. */
export const regexAlone = "payload ~ /order-4\\d\\d\"/";
