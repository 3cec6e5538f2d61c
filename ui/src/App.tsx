export function App() {
  return <main style={{ color: "#dfe1e5", font: "13px system-ui, sans-serif", padding: 24 }}>Velmora</main>;
}
