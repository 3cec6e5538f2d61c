// One lazy component per loader, made on first use, so each registered feature's code loads once
// however many times a host renders it.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";

const made = new WeakMap<object, unknown>();

export function lazyOnce<P>(loader: () => Promise<{ default: ComponentType<P> }>): LazyExoticComponent<ComponentType<P>> {
  let component = made.get(loader);
  if (!component) {
    component = lazy(loader);
    made.set(loader, component);
  }
  return component as LazyExoticComponent<ComponentType<P>>;
}
