import { fireEvent } from "@testing-library/dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installLinkOpener, openUrl, shouldOpenExternally, type LinkClick } from "./opener";
import { fakeNativeBridge } from "../test/fakeNativeBridge";

const plainClick: LinkClick = {
  button: 0,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  defaultPrevented: false,
  target: "",
  href: "https://www.rabbitmq.com/docs",
};

describe("shouldOpenExternally", () => {
  it.each<[string, Partial<LinkClick>, boolean]>([
    ["a _blank link", { target: "_blank" }, true],
    ["a Ctrl click", { ctrlKey: true }, true],
    ["a Shift click", { shiftKey: true }, true],
    ["a Ctrl+Shift click on a _blank link", { target: "_blank", ctrlKey: true, shiftKey: true }, true],
    ["an http link", { target: "_blank", href: "http://localhost:15672/#/queues" }, true],
    ["a mailto link", { target: "_blank", href: "mailto:ops@example.com" }, true],
    ["a tel link", { ctrlKey: true, href: "tel:+15550100" }, true],
    ["a plain click", {}, false],
    ["a link into another frame", { target: "details" }, false],
    ["the middle button", { target: "_blank", button: 1 }, false],
    ["the secondary button", { ctrlKey: true, button: 2 }, false],
    ["Alt held", { target: "_blank", altKey: true }, false],
    ["Meta held", { target: "_blank", metaKey: true }, false],
    ["Ctrl with Alt", { ctrlKey: true, altKey: true }, false],
    ["a click handled already", { target: "_blank", defaultPrevented: true }, false],
    ["a page of the interface", { target: "_blank", href: "app://localhost/queues" }, false],
    ["an ftp link", { target: "_blank", href: "ftp://files.example.com/" }, false],
    ["a file link", { ctrlKey: true, href: "file:///etc/passwd" }, false],
    ["a javascript link", { target: "_blank", href: "javascript:alert(1)" }, false],
    ["a data link", { target: "_blank", href: "data:text/html,<p>hi</p>" }, false],
    ["a link that is no URL", { target: "_blank", href: "docs/page" }, false],
    ["an empty link", { target: "_blank", href: "" }, false],
  ])("%s: %s", (_name, change, expected) => {
    expect(shouldOpenExternally({ ...plainClick, ...change })).toBe(expected);
  });
});

describe("openUrl", () => {
  it("hands the URL to the opener command", async () => {
    const native = fakeNativeBridge();
    await openUrl("https://example.com/a?b=c");
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:opener|open_url", { url: "https://example.com/a?b=c" });
  });
});

describe("installLinkOpener", () => {
  let remove: (() => void) | undefined;

  beforeEach(() => {
    // The interface is served from app://localhost/, so relative links stay inside it.
    document.head.innerHTML = '<base href="app://localhost/">';
    document.body.innerHTML = `
      <a id="docs" href="https://www.rabbitmq.com/docs" target="_blank"><span id="inside">docs</span></a>
      <a id="mail" href="mailto:ops@example.com">mail</a>
      <a id="queues" href="queues/orders" target="_blank">queues</a>
      <a id="bare">no href</a>
      <p id="text">text</p>`;
  });

  afterEach(() => {
    remove?.();
    remove = undefined;
    document.head.innerHTML = "";
    document.body.innerHTML = "";
  });

  function element(id: string): Element {
    const found = document.getElementById(id);
    if (!found) throw new Error(`no element #${id}`);
    return found;
  }

  /**
   * Clicks the element and tells whether the click was prevented by the time it reached the window;
   * the view itself is then kept from following the link, which the test document cannot do.
   */
  function click(target: Element, init: MouseEventInit = {}): boolean {
    let prevented = false;
    const last = (event: MouseEvent) => {
      prevented = event.defaultPrevented;
      event.preventDefault();
    };
    window.addEventListener("click", last);
    try {
      fireEvent.click(target, init);
    } finally {
      window.removeEventListener("click", last);
    }
    return prevented;
  }

  it.each([
    { id: "docs", init: {}, url: "https://www.rabbitmq.com/docs" },
    { id: "inside", init: {}, url: "https://www.rabbitmq.com/docs" },
    { id: "mail", init: { ctrlKey: true }, url: "mailto:ops@example.com" },
    { id: "mail", init: { shiftKey: true }, url: "mailto:ops@example.com" },
  ])("hands a click on #$id with $init to the opener and keeps the view where it is", ({ id, init, url }) => {
    const native = fakeNativeBridge();
    remove = installLinkOpener(document);
    expect(click(element(id), init)).toBe(true);
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:opener|open_url", { url });
  });

  it.each([
    { id: "mail", init: {} },
    { id: "docs", init: { altKey: true } },
    { id: "docs", init: { metaKey: true } },
    { id: "docs", init: { button: 1 } },
    { id: "queues", init: {} },
    { id: "bare", init: { ctrlKey: true } },
    { id: "text", init: { ctrlKey: true } },
  ])("leaves a click on #$id with $init alone", ({ id, init }) => {
    const native = fakeNativeBridge();
    remove = installLinkOpener(document);
    expect(click(element(id), init)).toBe(false);
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it("leaves a click alone that the interface has handled already", () => {
    const native = fakeNativeBridge();
    remove = installLinkOpener(document);
    element("docs").addEventListener("click", (event) => event.preventDefault());
    click(element("docs"));
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it("keeps the view where it is when the opener fails", () => {
    // A plain function rather than a mock, which would itself observe the rejection: left unhandled by
    // the opener, it fails the run.
    const calls: string[] = [];
    vi.stubGlobal("__velmora__", {
      listen: vi.fn(),
      invoke: (command: string) => {
        calls.push(command);
        return Promise.reject("no handler for https");
      },
    });
    remove = installLinkOpener(document);
    expect(click(element("docs"))).toBe(true);
    expect(calls).toEqual(["plugin:opener|open_url"]);
  });

  it("stops handing clicks over once removed", () => {
    const native = fakeNativeBridge();
    installLinkOpener(document)();
    expect(click(element("docs"))).toBe(false);
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it("listens on the document it is given", () => {
    const native = fakeNativeBridge();
    const other = document.implementation.createHTMLDocument("other");
    other.body.innerHTML = '<a id="away" href="https://example.com/" target="_blank">away</a>';
    remove = installLinkOpener(other);
    expect(click(element("docs"))).toBe(false);
    // A document made this way has no window of its own, so the click is built by hand.
    const away = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 });
    other.getElementById("away")!.dispatchEvent(away);
    expect(away.defaultPrevented).toBe(true);
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("plugin:opener|open_url", { url: "https://example.com/" });
  });
});
