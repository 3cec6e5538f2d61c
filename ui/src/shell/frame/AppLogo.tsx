// The product mark; the start page's splash draws the same shape.
export function AppLogo({ size = 18 }: { size?: number }) {
  return (
    <svg
      data-slot="app-logo"
      width={size}
      height={size}
      viewBox="0 0 32 32"
      aria-hidden="true"
      className="shrink-0"
    >
      <rect width="32" height="32" rx="8" fill="#3574f0" />
      <path d="M9 10.5 16 23l7-12.5" fill="none" stroke="#fff" strokeWidth="3.2" strokeLinecap="round" strokeLinejoin="round" />
      <circle cx="23.5" cy="23" r="2.4" fill="#fff" opacity=".7" />
    </svg>
  );
}
