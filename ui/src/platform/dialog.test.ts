import { describe, expect, it } from "vitest";
import { message, open, save } from "./dialog";
import { fakeNativeBridge } from "../test/fakeNativeBridge";

const jsonFiles = [{ name: "JSON", extensions: ["json"] }, { name: "All files", extensions: ["*"] }];

describe("dialogs", () => {
  it.each([
    { name: "open()", call: () => open(), command: "plugin:dialog|open", sent: {}, answer: null },
    {
      name: "open a file",
      call: () => open({ title: "Import definitions", filters: jsonFiles, defaultPath: "/home/ops" }),
      command: "plugin:dialog|open",
      sent: { title: "Import definitions", filters: jsonFiles, defaultPath: "/home/ops" },
      answer: "/home/ops/definitions.json",
    },
    {
      name: "open several files",
      call: () => open({ multiple: true }),
      command: "plugin:dialog|open",
      sent: { multiple: true },
      answer: ["/tmp/a.bin", "/tmp/b.bin"],
    },
    {
      name: "open a folder",
      call: () => open({ directory: true }),
      command: "plugin:dialog|open",
      sent: { directory: true },
      answer: "/tmp",
    },
    { name: "save()", call: () => save(), command: "plugin:dialog|save", sent: {}, answer: null },
    {
      name: "save a file",
      call: () => save({ title: "Export messages", filters: jsonFiles, defaultPath: "orders.json" }),
      command: "plugin:dialog|save",
      sent: { title: "Export messages", filters: jsonFiles, defaultPath: "orders.json" },
      answer: "/home/ops/orders.json",
    },
    {
      name: "message(text)",
      call: () => message("Purge done."),
      command: "plugin:dialog|message",
      sent: { message: "Purge done." },
      answer: "Ok",
    },
    {
      name: "message with options",
      call: () => message("Delete queue orders?", { title: "Delete", kind: "warning", buttons: "YesNo" }),
      command: "plugin:dialog|message",
      sent: { message: "Delete queue orders?", title: "Delete", kind: "warning", buttons: "YesNo" },
      answer: "No",
    },
  ])("$name calls $command and resolves with the answer", async ({ call, command, sent, answer }) => {
    const native = fakeNativeBridge(answer);
    await expect(call()).resolves.toEqual(answer);
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith(command, sent);
  });
});
