/// <reference types="vite/client" />
// Folders import only their own layer or lower ones, so the low layers stay usable and testable alone:
// the page side of the native bridge, then the command API and stores, the shared components, the shell,
// the features, and the entry on top.
import { describe, expect, it } from "vitest";

const sources = import.meta.glob(["./**/*.{ts,tsx}", "!./**/*.test.{ts,tsx}", "!./test/**"], {
  query: "?raw",
  import: "default",
  eager: true,
}) as Record<string, string>;

const featureFolders = ["connections", "explorer", "palette", "problems", "views", "queue", "admin"];

/** The layer of a file, by its path below src/ ("./kit/Button.tsx"). */
function layerOf(path: string): number {
  const [folder] = path.replace(/^\.\//, "").split("/");
  if (folder === "platform") return 0;
  if (folder === "data") return 1;
  if (folder === "kit") return 2;
  if (folder === "shell") return 3;
  if (featureFolders.includes(folder)) return 4;
  return 5;
}

/** The relative imports of a source file, resolved against its own folder. */
function relativeImports(path: string, text: string): string[] {
  const folder = path.split("/").slice(0, -1);
  const found: string[] = [];
  for (const match of text.matchAll(/(?:from|import)\s*\(?\s*"(\.{1,2}\/[^"]+)"/g)) {
    const parts = [...folder];
    for (const piece of match[1].split("/")) {
      if (piece === "..") parts.pop();
      else if (piece !== ".") parts.push(piece);
    }
    found.push(parts.join("/"));
  }
  return found;
}

describe("interface layers", () => {
  it.each([
    ["./platform/bridge.ts", 0],
    ["./data/commandApi.ts", 1],
    ["./kit/Button.tsx", 2],
    ["./shell/frame/AppFrame.tsx", 3],
    ["./explorer/Explorer.tsx", 4],
    ["./main.tsx", 5],
  ])("places %s in layer %i", (path, layer) => {
    expect(layerOf(path)).toBe(layer);
  });

  it("finds the sources", () => {
    expect(Object.keys(sources).length).toBeGreaterThan(20);
  });

  it("has no module importing a higher layer", () => {
    const upward: string[] = [];
    for (const [path, text] of Object.entries(sources)) {
      for (const target of relativeImports(path, text)) {
        if (layerOf(target) > layerOf(path)) upward.push(`${path} imports ${target}`);
      }
    }
    expect(upward).toEqual([]);
  });
});
