import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// The suite runs beside the native tests and the window scenarios; on two busy cores a view can take well
// over the default second to show what a test waits for. Waits end as soon as it shows.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => cleanup());
