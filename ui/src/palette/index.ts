// The quick-open palette and the object search it shares with the Explorer.
export { emphasisParts, type EmphasisParts } from "./emphasis";
export { holds, type FoundKind, type FoundObject, type SearchFailure } from "./objectSearch";
export { paletteScore } from "./paletteScore";
export { searchConnection } from "./searchConnection";
export { useObjectSearch, type ObjectSearch } from "./useObjectSearch";
