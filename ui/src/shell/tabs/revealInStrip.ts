// Scrolls a tab into view sideways, just far enough to show it whole.

function scrollsSideways(element: HTMLElement): boolean {
  const overflow = getComputedStyle(element).overflowX;
  return overflow === "auto" || overflow === "scroll";
}

/** Scrolls the nearest sideways-scrolling ancestor (never the workspace itself) to show `element` whole. */
export function revealInStrip(element: HTMLElement): void {
  let scroller = element.parentElement;
  while (scroller && !scrollsSideways(scroller)) scroller = scroller.parentElement;
  if (!scroller || scroller.dataset.slot === "workspace") return;
  const outer = scroller.getBoundingClientRect();
  const inner = element.getBoundingClientRect();
  if (inner.left < outer.left) scroller.scrollLeft -= outer.left - inner.left;
  else if (inner.right > outer.right) scroller.scrollLeft += Math.min(inner.right - outer.right, inner.left - outer.left);
}
