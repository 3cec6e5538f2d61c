import { defineConfig, mergeConfig } from "vitest/config";
import viteConfig from "./vite.config";

export default mergeConfig(
  viteConfig,
  defineConfig({
    // The bridge tests run the page script the native side injects, which lives in its source.
    server: { fs: { allow: [".", "../src/platform"] } },
    test: {
      environment: "jsdom",
      include: ["src/**/*.test.{ts,tsx}"],
      setupFiles: ["src/test/setup.ts"],
      // Each test starts without the stubs and mocks of the one before.
      unstubGlobals: true,
      restoreMocks: true,
      // Only a guard against a hung test: the suite runs beside the native tests and the window
      // scenarios, and on two busy cores a form test that types a lot can take several seconds.
      testTimeout: 30000,
    },
  }),
);
