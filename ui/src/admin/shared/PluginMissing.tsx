import { PlugZap } from "lucide-react";
import { EmptyState } from "../../kit/states";

/** What a section shows when the broker lacks the plugin it needs, with the command that enables it. */
export function PluginMissing({ plugin, extra }: { plugin: string; extra: string }) {
  return (
    <EmptyState icon={PlugZap} title={`The ${plugin} plugin is not enabled`}>
      <p>Enable it on every node, then reopen this view:</p>
      <pre className="mt-2 rounded-md bg-fg/6 px-3 py-2 text-left font-mono text-xs text-fg select-text">
        <code>{`rabbitmq-plugins enable ${extra}`}</code>
      </pre>
    </EmptyState>
  );
}
