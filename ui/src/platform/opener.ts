// Hands link clicks that should leave the interface to the system's handler: the view itself never
// navigates away from the embedded interface.
import { invoke } from "./bridge";

const openableSchemes = new Set(["http:", "https:", "mailto:", "tel:"]);

export function openUrl(url: string): Promise<void> {
  return invoke<void>("plugin:opener|open_url", { url });
}

/** The pieces of a click that decide the hand-off. */
export interface LinkClick {
  button: number;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  defaultPrevented: boolean;
  target: string;
  href: string;
}

/**
 * Whether a link click goes to the opener: a "_blank" target or Ctrl or Shift held, the primary
 * button, neither Alt nor Meta, not handled already, and an http, https, mailto or tel link.
 */
export function shouldOpenExternally(click: LinkClick): boolean {
  if (click.defaultPrevented || click.button !== 0 || click.altKey || click.metaKey) return false;
  if (click.target !== "_blank" && !click.ctrlKey && !click.shiftKey) return false;
  let scheme: string;
  try {
    scheme = new URL(click.href).protocol;
  } catch {
    return false;
  }
  return openableSchemes.has(scheme);
}

/** Installs the click hand-off on the document; returns its removal. */
export function installLinkOpener(target: Document = document): () => void {
  const onClick = (event: MouseEvent) => {
    const element = event.target instanceof Element ? event.target.closest("a") : null;
    if (!element || !element.href) return;
    const click: LinkClick = {
      button: event.button,
      ctrlKey: event.ctrlKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      defaultPrevented: event.defaultPrevented,
      target: element.target,
      href: element.href,
    };
    if (!shouldOpenExternally(click)) return;
    event.preventDefault();
    openUrl(element.href).catch(() => {});
  };
  target.addEventListener("click", onClick);
  return () => target.removeEventListener("click", onClick);
}
