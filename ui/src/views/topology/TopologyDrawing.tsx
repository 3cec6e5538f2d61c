// The SVG of a laid-out topology: column titles, then edges, nodes, and edge labels on top.
import { memo, type KeyboardEvent } from "react";
import { cn } from "../../kit/cn";
import { columnTitleY, drawnName, nodeHeight, nodeWidth, topologyNodeBadge, topologyNodeLabel, type Highlight, type TopologyLayout, type TopologyNode } from "./topologyLayout";

export type QueueCounts = ReadonlyMap<string, { messages: number; consumers: number }>;

export interface TopologyDrawingProps {
  layout: TopologyLayout;
  vhost: string;
  counts: QueueCounts | undefined;
  highlight: Highlight | null;
  selected: string | null;
  onHover: (id: string | null) => void;
  onSelect: (id: string) => void;
  onOpen: (node: TopologyNode) => void;
}

const edgeStroke: Record<string, string> = {
  dlx: "var(--warn)",
  broken: "var(--danger)",
};

const badgeColour = { warn: "var(--warn)", crit: "var(--danger)" };

/** What a node's tooltip and label say. */
export function nodeSubLabel(node: TopologyNode, counts: QueueCounts | undefined): string {
  return topologyNodeLabel(node, counts?.get(node.name)?.messages);
}

function TopologyDrawingView({ layout, vhost, counts, highlight, selected, onHover, onSelect, onOpen }: TopologyDrawingProps) {
  const lit = (id: string) => highlight === null || highlight.nodes.has(id);
  const litEdge = (id: string) => highlight !== null && highlight.edges.has(id);
  const onKey = (event: KeyboardEvent, id: string) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onSelect(id);
    }
  };
  return (
    <svg
      role="img"
      aria-label={`Topology of vhost ${vhost}`}
      data-slot="topology-drawing"
      data-background=""
      width={layout.width}
      height={layout.height}
      className="block text-fg"
    >
      {layout.headers.map((header) => (
        <text key={`${header.title}@${header.x}`} x={header.x} y={columnTitleY} className="fill-fg-3 text-[11px] font-semibold">
          {header.title}
        </text>
      ))}
      <g fill="none">
        {layout.edges.map((edge) => {
          const on = litEdge(edge.id);
          const dashed = edge.kind === "dlx" || edge.kind === "broken";
          return (
            <path
              key={edge.id}
              data-edge={edge.id}
              data-kind={edge.kind}
              d={edge.path}
              stroke={on ? "var(--accent)" : (edgeStroke[edge.kind] ?? "var(--fg-3)")}
              strokeWidth={on ? 2.2 : 1.2}
              strokeDasharray={dashed ? "5 4" : undefined}
              opacity={highlight === null || on ? 1 : 0.22}
            />
          );
        })}
      </g>
      {layout.nodes.map((node) => {
        const sub = nodeSubLabel(node, counts);
        const badge = topologyNodeBadge(node, counts?.get(node.name));
        const title = node.name === "" ? "(default)" : node.name;
        return (
          <g
            key={node.id}
            data-node={node.id}
            role="button"
            tabIndex={0}
            aria-label={`${title}, ${sub}`}
            aria-pressed={selected === node.id}
            transform={`translate(${node.x},${node.y})`}
            opacity={lit(node.id) ? 1 : 0.45}
            className="cursor-pointer outline-none"
            onPointerEnter={() => onHover(node.id)}
            onPointerLeave={() => onHover(null)}
            onFocus={() => onHover(node.id)}
            onBlur={() => onHover(null)}
            onClick={() => onSelect(node.id)}
            onDoubleClick={() => onOpen(node)}
            onKeyDown={(event) => onKey(event, node.id)}
          >
            <title>{`${title}\n${sub}`}</title>
            <rect
              width={nodeWidth}
              height={nodeHeight}
              rx={6}
              fill="var(--editor)"
              stroke={node.missing ? "var(--danger)" : selected === node.id ? "var(--accent)" : "var(--field-line)"}
              strokeWidth={selected === node.id ? 2 : 1}
              strokeDasharray={node.missing ? "4 3" : undefined}
            />
            <text x={10} y={16} className={cn("fill-fg font-mono text-[11.5px]")}>
              {drawnName(title)}
            </text>
            <text x={10} y={30} className="fill-fg-3 text-[10px]">
              {sub}
            </text>
            {badge ? <circle data-badge={badge} cx={nodeWidth - 8} cy={8} r={3.5} fill={badgeColour[badge]} /> : null}
          </g>
        );
      })}
      {/* The label boxes, then their texts, each in one group that sets what they share. */}
      <g pointerEvents="none" fill="var(--editor)">
        {layout.edges.map((edge) =>
          edge.labelBox ? (
            <rect
              key={edge.id}
              x={edge.labelBox.x}
              y={edge.labelBox.y}
              width={edge.labelBox.width}
              height={edge.labelBox.height}
              rx={3}
              opacity={highlight === null || litEdge(edge.id) ? 1 : 0.5}
            />
          ) : null,
        )}
      </g>
      <g pointerEvents="none" className="fill-fg-2 font-mono text-[10px]">
        {layout.edges.map((edge) =>
          edge.labelBox ? (
            <text key={edge.id} x={edge.labelBox.textX} y={edge.labelBox.textY} opacity={highlight === null || litEdge(edge.id) ? 1 : 0.5}>
              {edge.labelBox.text}
            </text>
          ) : null,
        )}
      </g>
    </svg>
  );
}

export const TopologyDrawing = memo(TopologyDrawingView);
