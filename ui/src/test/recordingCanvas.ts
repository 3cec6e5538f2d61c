// jsdom has no 2D canvas. This stand-in records what a component paints, with the paint state at each
// call, so a test can check the picture without pixels. Paths read as SVG path text: a Path2D keeps
// the text it was made from, and moveTo, lineTo and arc on the context build "M x y", "L x y" and
// "arc x y r".
import { vi } from "vitest";

/** The paint state a recorded call was made with. */
export interface PaintState {
  fillStyle: string;
  strokeStyle: string;
  lineWidth: number;
  lineJoin: CanvasLineJoin;
  lineCap: CanvasLineCap;
  globalAlpha: number;
  font: string;
  textAlign: CanvasTextAlign;
  textBaseline: CanvasTextBaseline;
}

/** One call on the context: fill and stroke carry the path they paint, fillText its text, x and y. */
export interface CanvasCall extends PaintState {
  op: string;
  args: unknown[];
  path?: string;
}

const initialState: PaintState = {
  fillStyle: "#000000",
  strokeStyle: "#000000",
  lineWidth: 1,
  lineJoin: "miter",
  lineCap: "butt",
  globalAlpha: 1,
  font: "10px sans-serif",
  textAlign: "start",
  textBaseline: "alphabetic",
};

class RecordedPath {
  constructor(readonly d = "") {}
}

export class RecordingContext {
  readonly calls: CanvasCall[] = [];
  private state: PaintState = { ...initialState };
  private saved: PaintState[] = [];
  private path: string[] = [];

  constructor(readonly canvas: HTMLCanvasElement) {
    for (const key of Object.keys(initialState) as (keyof PaintState)[]) {
      Object.defineProperty(this, key, {
        get: () => this.state[key],
        set: (value: never) => {
          this.state[key] = value;
        },
      });
    }
  }

  /** The calls of each paint; a paint begins at a clearRect. */
  frames(): CanvasCall[][] {
    const frames: CanvasCall[][] = [];
    for (const call of this.calls) {
      if (call.op === "clearRect") frames.push([]);
      frames[frames.length - 1]?.push(call);
    }
    return frames;
  }

  /** The calls of the latest paint. */
  lastFrame(): CanvasCall[] {
    return this.frames().at(-1) ?? [];
  }

  private record(op: string, args: unknown[], path?: string): void {
    this.calls.push({ op, args, ...this.state, ...(path === undefined ? {} : { path }) });
  }

  save() {
    this.saved.push({ ...this.state });
  }
  restore() {
    this.state = this.saved.pop() ?? this.state;
  }
  setTransform(...args: number[]) {
    this.record("setTransform", args);
  }
  clearRect(...args: number[]) {
    this.record("clearRect", args);
  }
  beginPath() {
    this.path = [];
  }
  moveTo(x: number, y: number) {
    this.path.push(`M${x} ${y}`);
  }
  lineTo(x: number, y: number) {
    this.path.push(`L${x} ${y}`);
  }
  arc(x: number, y: number, radius: number) {
    this.path.push(`arc ${x} ${y} ${radius}`);
  }
  closePath() {
    this.path.push("Z");
  }
  fill(path?: RecordedPath) {
    this.record("fill", [], path ? path.d : this.path.join(" "));
  }
  stroke(path?: RecordedPath) {
    this.record("stroke", [], path ? path.d : this.path.join(" "));
  }
  fillText(text: string, x: number, y: number) {
    this.record("fillText", [text, x, y]);
  }
}

/**
 * Makes every canvas hand out a recording 2D context (the same one on each call) and stands in for
 * Path2D; undone with the other stubs and mocks after each test.
 */
export function stubCanvasContext(): void {
  const contexts = new WeakMap<HTMLCanvasElement, RecordingContext>();
  vi.stubGlobal("Path2D", RecordedPath);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (
    this: HTMLCanvasElement,
    kind: string,
  ) {
    if (kind !== "2d") return null;
    let context = contexts.get(this);
    if (!context) {
      context = new RecordingContext(this);
      contexts.set(this, context);
    }
    return context as never;
  } as never);
}

/** The recording context of a canvas, after stubCanvasContext. */
export function recordingOf(canvas: HTMLElement): RecordingContext {
  return (canvas as HTMLCanvasElement).getContext("2d") as unknown as RecordingContext;
}
