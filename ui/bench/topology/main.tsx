// The topology benchmark page: lays out and draws a seeded graph of 300 exchanges and queues with
// 1,000 bindings with the topology view's own code (layout, drawing, pan and zoom surface), or a
// plain SVG with as many boxes and lines, and measures on request of the driver (window.__topologyBench__)
// how long each takes to the painted frame in this web view.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { PanZoomCanvas } from "../../src/views/topology/PanZoomCanvas";
import { TopologyDrawing } from "../../src/views/topology/TopologyDrawing";
import { buildTopologyLayout, objectCap, type TopologyLayout } from "../../src/views/topology/topologyLayout";
import { benchGraph } from "./benchGraph";
import { PlainGraph } from "./PlainGraph";

type Kind = "view" | "plain";

const graph = benchGraph();
const root = createRoot(document.getElementById("root")!);
// Measured once, so the reference draws exactly as many boxes and lines as the view.
const counted = buildTopologyLayout(graph, { showSystem: false, filter: "", cap: objectCap });
const noop = () => {};

function View() {
  const layout: TopologyLayout = buildTopologyLayout(graph, { showSystem: false, filter: "", cap: objectCap });
  return (
    <div style={{ height: "100vh", display: "flex" }}>
      <PanZoomCanvas width={layout.width} height={layout.height} fitKey="bench">
        <TopologyDrawing layout={layout} vhost="bench" counts={undefined} highlight={null} selected={null} onHover={noop} onSelect={noop} onOpen={noop} />
      </PanZoomCanvas>
    </div>
  );
}

function Plain() {
  return (
    <div style={{ height: "100vh", overflow: "hidden" }}>
      <PlainGraph nodes={counted.nodes.length} edges={counted.edges.length} />
    </div>
  );
}

/** Resolves once the next frame has been rendered: a task queued from its animation frame callback. */
function nextFrame(): Promise<void> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    }),
  );
}

async function settle(): Promise<void> {
  for (let i = 0; i < 3; ++i) await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 100));
}

/** Mounts one drawing: `renderMs` is layout, render and commit, `frameMs` lasts to its first painted frame. */
async function mount(kind: Kind) {
  flushSync(() => root.render(null));
  await settle();
  const start = performance.now();
  flushSync(() => root.render(kind === "view" ? <View /> : <Plain />));
  const rendered = performance.now();
  void document.body.getBoundingClientRect();
  await nextFrame();
  const painted = performance.now();
  return {
    renderMs: rendered - start,
    frameMs: painted - start,
    nodes: document.querySelectorAll("svg g[transform]").length,
    edges: document.querySelectorAll("svg path, svg line").length,
  };
}

/** The layout alone, without drawing: its median over `count` runs. */
function layoutOnly(count: number) {
  const times: number[] = [];
  for (let i = 0; i < count; ++i) {
    const start = performance.now();
    buildTopologyLayout(graph, { showSystem: false, filter: "", cap: objectCap });
    times.push(performance.now() - start);
  }
  return Promise.resolve(times.sort((a, b) => a - b)[Math.floor(count / 2)]);
}

declare global {
  interface Window {
    __topologyBench__?: { nodes: number; edges: number; bindings: number; userAgent: string; mount: typeof mount; layoutOnly: typeof layoutOnly };
  }
}

window.__topologyBench__ = {
  nodes: counted.nodes.length,
  edges: counted.edges.length,
  bindings: graph.bindings.length,
  userAgent: navigator.userAgent,
  mount,
  layoutOnly,
};
