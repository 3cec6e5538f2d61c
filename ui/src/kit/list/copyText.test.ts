import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { copyText } from "./copyText";

vi.mock("sonner", () => ({ toast: Object.assign(vi.fn(), { error: vi.fn() }) }));

function clipboardWrite(writeText: (text: string) => Promise<void>) {
  vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: vi.fn(writeText) } });
  return navigator.clipboard.writeText as ReturnType<typeof vi.fn>;
}

describe("copyText", () => {
  beforeEach(() => {
    vi.mocked(toast).mockClear();
    vi.mocked(toast.error).mockClear();
  });

  it.each([
    [undefined, "Name copied"],
    ["Names", "Names copied"],
  ])("writes the text, then toasts with label %s", async (label, title) => {
    const write = clipboardWrite(async () => {});
    await copyText("orders\ninvoices", label);
    expect(write).toHaveBeenCalledExactlyOnceWith("orders\ninvoices");
    expect(toast).toHaveBeenCalledExactlyOnceWith(title, { description: "orders\ninvoices" });
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("shows the error toast alone when the write is refused", async () => {
    clipboardWrite(() => Promise.reject(new DOMException("denied", "NotAllowedError")));
    await expect(copyText("orders")).resolves.toBeUndefined();
    expect(toast.error).toHaveBeenCalledExactlyOnceWith("Could not copy");
    expect(toast).not.toHaveBeenCalled();
  });

  it("shows the error toast on a page without clipboard access", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: undefined });
    await copyText("orders");
    expect(toast.error).toHaveBeenCalledExactlyOnceWith("Could not copy");
    expect(toast).not.toHaveBeenCalled();
  });
});
