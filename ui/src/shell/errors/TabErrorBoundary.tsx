// Catches a render failure in one tab's view, so other tabs and panes carry on.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { ErrorState } from "../../kit/states";
import { reportError } from "../errorReport";
import { asError, crashText } from "./crashError";

interface State {
  error: Error | null;
}

export class TabErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(value: unknown): State {
    return { error: asError(value) };
  }

  componentDidCatch(value: unknown, info: ErrorInfo): void {
    reportError("View crash", asError(value), info.componentStack ?? undefined);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return <ErrorState error={`This view hit an error: ${crashText(error)}`} onRetry={() => this.setState({ error: null })} />;
  }
}
