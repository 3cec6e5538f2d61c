// Where the frame gets the features it hosts but doesn't own: the side panels and the palette.
import type { ComponentType } from "react";

type Loader = () => Promise<{ default: ComponentType }>;

export interface FeatureSources {
  /** The Explorer, mounted from the start and only hidden when another panel or none is chosen. */
  explorer?: ComponentType;
  /** The Problems panel, loaded on its first selection and mounted only while chosen. */
  problems?: Loader;
  /** The quick-open palette, loaded when first opened or when the page is first idle. */
  palette?: Loader;
}

// FIXME: filled in when the Explorer, the Problems panel and the palette land; until then the side
// panel is empty and Ctrl K opens nothing.
export const featureSources: FeatureSources = {};
