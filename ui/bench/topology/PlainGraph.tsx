// The reference: an SVG with as many boxes and lines as the view draws, placed on a grid without any
// layout work, each box with a name and a sub-label as the view's nodes have.
export function PlainGraph({ nodes, edges }: { nodes: number; edges: number }) {
  const columns = 4;
  const rows = Math.ceil(nodes / columns);
  const at = (index: number) => ({ x: 16 + (index % columns) * 320, y: 36 + Math.floor(index / columns) * 50 });
  return (
    <svg width={16 + columns * 320} height={36 + rows * 50 + 12} className="block text-fg">
      <g fill="none">
        {Array.from({ length: edges }, (_, index) => {
          const from = at(index % nodes);
          const to = at((index * 7 + 3) % nodes);
          return <line key={index} x1={from.x + 172} y1={from.y + 19} x2={to.x} y2={to.y + 19} stroke="var(--fg-3)" strokeWidth={1.2} />;
        })}
      </g>
      {Array.from({ length: nodes }, (_, index) => {
        const { x, y } = at(index);
        return (
          <g key={index} transform={`translate(${x},${y})`}>
            <rect width={172} height={38} rx={6} fill="var(--editor)" stroke="var(--field-line)" />
            <text x={10} y={16} className="fill-fg font-mono text-[11.5px]">
              node {index}
            </text>
            <text x={10} y={30} className="fill-fg-3 text-[10px]">
              classic · 0 msgs
            </text>
          </g>
        );
      })}
    </svg>
  );
}
