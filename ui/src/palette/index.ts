// The quick-open palette, loaded on first use, and the object search it shares with the Explorer.
import { registerFeatureSources } from "../shell/frame/featureSources";

registerFeatureSources({ palette: () => import("./QuickOpenPalette") });

export { emphasisParts, type EmphasisParts } from "./emphasis";
export { Emphasised } from "./Emphasised";
export { holds, type FoundKind, type FoundObject, type SearchFailure } from "./objectSearch";
export { paletteScore } from "./paletteScore";
export { searchConnection } from "./searchConnection";
export { useObjectSearch, type ObjectSearch } from "./useObjectSearch";
