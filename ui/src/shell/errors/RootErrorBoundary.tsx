// The last stop for a render failure: a full-window screen from which the user can retry, reload the
// window or open the log folder. Built from kit components only, since a failure in it isn't caught again.
import { FolderOpen, OctagonAlert, RotateCcw } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { commandApi } from "../../data/commandApi";
import { Button } from "../../kit/Button";
import { dataFont } from "../../kit/cn";
import { reportError } from "../errorReport";
import { asError, crashText } from "./crashError";

interface State {
  error: Error | null;
  folderError: string | null;
}

export class RootErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, folderError: null };

  static getDerivedStateFromError(value: unknown): Partial<State> {
    return { error: asError(value) };
  }

  componentDidCatch(value: unknown, info: ErrorInfo): void {
    reportError("Render crash", asError(value), info.componentStack ?? undefined);
  }

  private openLogFolder = () => {
    commandApi.openLogDir().then(
      () => this.setState({ folderError: null }),
      (failure: unknown) => this.setState({ folderError: String(failure) }),
    );
  };

  render() {
    const { error, folderError } = this.state;
    if (!error) return this.props.children;
    return (
      <div role="alert" className="flex h-screen w-screen items-center justify-center bg-editor p-8 text-fg">
        <div className="flex w-full max-w-xl flex-col gap-4">
          <h1 className="flex items-center gap-2.5 text-lg font-semibold">
            <OctagonAlert aria-hidden="true" className="size-5 text-danger" />
            Something went wrong
          </h1>
          <p className="text-fg-2">
            Velmora hit an error it couldn't recover from, and wrote it to the log. Try again, or reload the window if
            that doesn't help.
          </p>
          <pre
            className={`${dataFont} max-h-48 overflow-auto rounded-md border border-danger/30 bg-danger/10 p-3 text-xs whitespace-pre-wrap break-words select-text`}
          >
            {crashText(error)}
          </pre>
          <div className="flex flex-wrap items-center gap-2">
            <Button variant="primary" onClick={() => this.setState({ error: null, folderError: null })}>
              <RotateCcw aria-hidden="true" />
              Try again
            </Button>
            <Button variant="secondary" onClick={() => window.location.reload()}>
              Reload window
            </Button>
            <Button variant="ghost" onClick={this.openLogFolder}>
              <FolderOpen aria-hidden="true" />
              Open logs folder
            </Button>
          </div>
          {folderError !== null ? <p className="text-sm text-danger">{folderError}</p> : null}
        </div>
      </div>
    );
  }
}
