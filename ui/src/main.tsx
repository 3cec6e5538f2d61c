import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import { App } from "./App";
// Features register what the frame hosts for them.
import "./connections";
import "./explorer";
import "./palette";
import "./problems";
import "./views/publish";
import "./admin";
import "./queue";
import "./views/objectDialogs";
import "./views/topology";
import "./views";
import { installErrorForwarding } from "./shell/errorReport";
import { RootErrorBoundary } from "./shell/errors/RootErrorBoundary";
import { MountMark } from "./shell/MountMark";
import { startConnections } from "./shell/startup";
import { installLinkOpener } from "./platform/opener";
import { applyTheme, readTheme } from "./shell/theme";
import { sendWindowSize } from "./shell/windowSize";

// Before the first render: errors from here on reach the log, the stored theme is shown and written
// back, resizes are remembered, and the saved profiles load.
installErrorForwarding();
applyTheme(readTheme());
sendWindowSize();
installLinkOpener();
startConnections();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <RootErrorBoundary>
      <App />
      <MountMark />
    </RootErrorBoundary>
  </StrictMode>,
);
