// Properties of the message tools for fuzzing: any text and grammar-shaped text into the filter
// parser, arbitrary records into decoding, preview, export and the filter's test. It runs in a worker
// thread of the fuzz harness (ui/fuzz/runFuzz.mjs), which watches each case from outside and stops a
// case that hangs; here each case is announced before it runs.
import fc from "fast-check";
import type { MessageRecord } from "../../data/messages";
import { exportRecords } from "../exportRecords";
import { parseMessageFilter, regexClauses, type FilterResult } from "../messageFilter";
import { decodeMessage, type MessageRow } from "../messageRow";
import { messagePreview } from "../messagePreview";

/** Every text a filter may fail with. */
const errorShapes = [
  /^Can't read "[\s\S]*"\. Use path op value, e\.g\. payload\.amount\.value > 100$/,
  /^Unknown path "[\s\S]*"\. Start with routing_key, exchange, redelivered, headers\., properties\. or payload\., e\.g\. payload\.amount\.value > 100$/,
  /^"headers" needs a name, e\.g\. headers\.x-first-death-reason$/,
  /^"properties" needs a name, e\.g\. properties\.content_type$/,
  /^Unclosed quote in "[\s\S]*"\.$/,
  /^Bad regular expression \/[\s\S]*\/[a-z]*: [\s\S]+$/,
];

// Every regular expression run on this thread while `watching` is set. The filter's test runs none;
// parsing runs the parser's own but never a user's.
let watching = false;
const regexRuns: RegExp[] = [];
const nativeExec = RegExp.prototype.exec;
RegExp.prototype.exec = function exec(this: RegExp, text: string) {
  if (watching) regexRuns.push(this);
  return nativeExec.call(this, text);
};

function watchRegex<T>(run: () => T): { value: T; ran: RegExp[] } {
  regexRuns.length = 0;
  watching = true;
  try {
    return { value: run(), ran: [...regexRuns] };
  } finally {
    watching = false;
  }
}

function parseWithoutUserRegex(text: string): FilterResult {
  const { value: result, ran } = watchRegex(() => parseMessageFilter(text));
  if (result.ok) {
    const users = new Set<RegExp>(regexClauses(result.clauses).map((clause) => clause.value));
    if (ran.some((expression) => users.has(expression))) throw new Error("parsing ran a user's regular expression");
  }
  return result;
}

function checkResult(result: FilterResult): void {
  if (result.ok) return;
  if (typeof result.error !== "string" || !errorShapes.some((shape) => shape.test(result.error))) {
    throw new Error(`an error text that is none of the filter's: ${JSON.stringify(result.error)}`);
  }
}

function checkTest(result: FilterResult, rows: readonly MessageRow[]): void {
  if (!result.ok) return;
  const verdicts = regexClauses(result.clauses).map((_, index) => index % 2 === 0);
  const { ran } = watchRegex(() => {
    for (const row of rows) {
      if (typeof result.test(row.record) !== "boolean") throw new Error("test answered something else than a boolean");
      result.test(row.record, verdicts);
    }
  });
  if (ran.length !== 0) throw new Error(`test ran ${ran.length} regular expressions on the page's thread: ${ran.map(String).join(", ")}`);
}

function checkRow(record: unknown, index: number): MessageRow {
  const row = decodeMessage(record as MessageRecord, index);
  const preview = messagePreview(row);
  if (typeof preview !== "string" || preview.length > 241) throw new Error(`a preview of ${preview.length} characters`);
  const [exported] = exportRecords([row]);
  if (exported.payload_encoding === "json") JSON.stringify(exported.payload);
  return row;
}

// ---- Arbitraries ---------------------------------------------------------------------------------

const roots = ["routing_key", "exchange", "redelivered", "offset", "headers", "properties", "payload", "payloadx", "constructor", "__proto__"];
const segment = fc.oneof(
  fc.constantFrom("x-death", "0", "count", "amount", "value", "a.b", "constructor", "__proto__", "toString", "x-first-death-reason", ""),
  fc.string({ maxLength: 6 }),
);
const path = fc.tuple(fc.constantFrom(...roots), fc.array(segment, { maxLength: 5 })).map(([root, rest]) => [root, ...rest].join("."));
const operator = fc.constantFrom("=", "!=", ">", ">=", "<", "<=", "~", "=>", "!", "");
const quoted = fc.tuple(fc.constantFrom("'", '"'), fc.string({ maxLength: 12 }), fc.boolean()).map(([quote, text, closed]) =>
  `${quote}${text.replaceAll(quote, `\\${quote}`)}${closed ? quote : ""}`,
);
const regexLiteral = fc
  .tuple(fc.stringMatching(/^[a-z()[\]*+?.|\\^$]{0,10}$/), fc.stringMatching(/^[a-z]{0,3}$/))
  .map(([source, flags]) => `/${source}/${flags}`);
const value = fc.oneof(
  fc.constantFrom("true", "false", "null", "1e999", "Infinity", "-0", "0x10", "orders.eu", "sand and stone"),
  fc.double().map(String),
  fc.string({ maxLength: 10 }),
  quoted,
  regexLiteral,
);
const space = fc.constantFrom("", " ", "  ", "\t", "\n");
const clause = fc.tuple(path, space, operator, space, value).map((parts) => parts.join(""));
const grammarText = fc
  .tuple(fc.array(clause, { minLength: 1, maxLength: 4 }), fc.constantFrom(" and ", " AND ", "\tand\n", " and  and ", "and"))
  .map(([clauses, joiner]) => clauses.join(joiner));
const anyText = fc.string({ unit: "binary", maxLength: 200 });

const hugeInteger = fc.bigInt({ min: -(10n ** 30n), max: 10n ** 30n }).map(String);
const deepJson = fc.integer({ min: 1, max: 20_000 }).map((depth) => `{"d":${"[".repeat(depth)}${"]".repeat(depth)}}`);
const jsonPayload = fc.oneof(
  fc.json(),
  hugeInteger.map((digits) => `{"id":${digits},"n":[${digits}.5e3]}`),
  deepJson,
  fc.constantFrom('{"__proto__":{"polluted":1},"constructor":{"prototype":1}}', "[1e999]", " [ ] ", "{nope", "42"),
);
const base64ish = fc.oneof(
  fc.uint8Array({ maxLength: 64 }).map((bytes) => btoa(String.fromCharCode(...bytes))),
  fc.string({ maxLength: 20 }),
  fc.constantFrom("/w==", "aGk", "a*b=", "====", "AP8A"),
);
const headerValue = fc.oneof(fc.jsonValue({ maxDepth: 3 }), fc.constant({ __proto__: null, x: 1 }));
const headers = fc.oneof(
  fc.dictionary(fc.oneof(fc.constantFrom("x-death", "x.y", "__proto__", "constructor"), fc.string({ maxLength: 8 })), headerValue, { maxKeys: 5 }),
  fc.record({ "x-death": fc.array(fc.record({ queue: fc.string(), exchange: fc.string(), "routing-keys": fc.array(fc.string()), count: fc.nat() }), { maxLength: 3 }) }),
  fc.anything(),
);
const properties = fc.oneof(
  fc.record({ headers, app_id: fc.string(), timestamp: fc.oneof(fc.nat(), fc.double()) }, { requiredKeys: [] }),
  fc.anything(),
);
const messageRecord = fc.record(
  {
    payload_bytes: fc.oneof(fc.nat(), fc.double(), fc.constant(50_001)),
    redelivered: fc.oneof(fc.boolean(), fc.anything()),
    exchange: fc.oneof(fc.string(), fc.anything()),
    routing_key: fc.oneof(fc.string(), fc.anything()),
    properties,
    payload: fc.oneof(jsonPayload, base64ish, fc.string(), fc.anything()),
    payload_encoding: fc.constantFrom("string", "base64", "Base64", undefined),
    fingerprint: fc.oneof(fc.string({ unit: fc.constantFrom(..."0123456789abcdef"), minLength: 20, maxLength: 20 }), fc.constant(""), fc.anything()),
    offset: fc.oneof(fc.constant(null), fc.bigInt().map(Number), fc.anything()),
  },
  { requiredKeys: [] },
);
const anyRecord = fc.oneof({ weight: 5, arbitrary: messageRecord }, { weight: 1, arbitrary: fc.anything() });

// ---- Properties ----------------------------------------------------------------------------------

export interface FuzzHooks {
  /** Called before each case runs, with the property's index and the case's number within it. */
  onCase: (property: number, index: number) => void;
  /** Called once a case has failed, when fast-check starts shrinking it. */
  onFailure: (property: number) => void;
}

export interface FuzzOptions {
  seed: number;
  /** Time for each property; fast-check stops generating when it is up. */
  millisecondsEach: number;
  /** A fast-check path to replay one case of every property. */
  path?: string;
}

export interface FuzzOutcome {
  name: string;
  runs: number;
  failure: string | null;
}

interface Property {
  name: string;
  arbitrary: fc.Arbitrary<unknown>;
  check: (input: unknown) => void;
}

function property<T>(name: string, arbitrary: fc.Arbitrary<T>, check: (input: T) => void): Property {
  return { name, arbitrary, check: check as (input: unknown) => void };
}

const fuzzProperties: Property[] = [
  property("parseMessageFilter on any text", fc.tuple(anyText, fc.array(messageRecord, { maxLength: 2 })), ([text, records]) => {
    const result = parseWithoutUserRegex(text);
    checkResult(result);
    checkTest(result, records.map(checkRow));
  }),
  property("parseMessageFilter on grammar-shaped text", fc.tuple(grammarText, fc.array(messageRecord, { maxLength: 3 })), ([text, records]) => {
    const result = parseWithoutUserRegex(text);
    checkResult(result);
    checkTest(result, records.map(checkRow));
  }),
  property(
    "decodeMessage, messagePreview, exportRecords and test on arbitrary records",
    fc.tuple(fc.array(anyRecord, { maxLength: 4 }), grammarText),
    ([records, text]) => checkTest(parseWithoutUserRegex(text), records.map(checkRow)),
  ),
];

/** The arbitrary of each property, for regenerating a case without running it. */
export const fuzzArbitraries = fuzzProperties.map((entry) => entry.arbitrary);

export function runMessageToolsFuzz(options: FuzzOptions, hooks: FuzzHooks): FuzzOutcome[] {
  return fuzzProperties.map((property, propertyIndex) => {
    let runs = 0;
    let failed = false;
    const details = fc.check(
      fc.property(property.arbitrary, (input) => {
        hooks.onCase(propertyIndex, runs);
        runs += 1;
        try {
          property.check(input);
        } catch (error) {
          if (!failed) hooks.onFailure(propertyIndex);
          failed = true;
          throw error;
        }
      }),
      {
        seed: options.seed,
        path: options.path,
        numRuns: options.path === undefined ? 1_000_000 : 1,
        interruptAfterTimeLimit: options.millisecondsEach,
        markInterruptAsFailure: false,
      },
    );
    return {
      name: property.name,
      runs: details.numRuns,
      failure: details.failed ? fc.defaultReportMessage(details) ?? "failed" : null,
    };
  });
}

export { fc };
