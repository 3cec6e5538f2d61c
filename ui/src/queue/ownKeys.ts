// Reading broker data by its own keys only: a key such as "constructor" or "__proto__" names what the
// message carries, never what every object inherits.

/** A non-null object, arrays included. */
export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

/** An object that is not an array. */
export function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return isObject(value) && !Array.isArray(value);
}

/** The value under `key` when the object holds it itself, else undefined. */
export function ownValue(object: Record<string, unknown>, key: string): unknown {
  return Object.hasOwn(object, key) ? object[key] : undefined;
}
