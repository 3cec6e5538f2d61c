// Where the frame gets the features it hosts but doesn't own: the side panels and the palette. Each
// feature registers its part while the page starts; until one does, its place stays empty.
import type { ComponentType } from "react";
import { createRegistry } from "../registry";

type Loader = () => Promise<{ default: ComponentType }>;

export interface FeatureSources {
  /** The Explorer, mounted from the start and only hidden when another panel or none is chosen. */
  explorer?: ComponentType;
  /** The Problems panel, loaded on its first selection and mounted only while chosen. */
  problems?: Loader;
  /** The quick-open palette, loaded when first opened or when the page is first idle. */
  palette?: Loader;
}

type FeatureKind = keyof FeatureSources;

const featureSources = createRegistry<FeatureKind, NonNullable<FeatureSources[FeatureKind]>>("The frame's feature");

/** Called by a feature's index with what it gives the frame; a part registered twice throws. */
export function registerFeatureSources(sources: FeatureSources): void {
  featureSources.register(sources);
}

/** The registered part of one kind, if any. */
export function featureSource<K extends FeatureKind>(kind: K): FeatureSources[K] {
  return featureSources.lookup(kind) as FeatureSources[K];
}
