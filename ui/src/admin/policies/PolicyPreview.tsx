// The queues and exchanges a policy reaches right now, tested here against the first page of each.
import { ArrowLeftRight, Inbox } from "lucide-react";
import { useMemo } from "react";
import { SectionBar } from "../../kit/SectionBar";
import { useLive } from "../../data/liveCache";
import { policyMatches } from "../shared/policyKeys";
import { fetchPreviewData, previewKey, previewPageSize, type BrokerPolicy } from "./policiesData";

/** How many names of each kind the preview lists. */
const listedAtMost = 200;

export function PolicyPreview({ cid, policy, shown }: { cid: string; policy: BrokerPolicy; shown: boolean }) {
  const live = useLive(previewKey(cid, policy.vhost), () => fetchPreviewData(cid, policy.vhost), { interval: 0, enabled: shown });
  const matches = useMemo(
    () => (live.data ? policyMatches(policy.pattern, policy["apply-to"], live.data.queues, live.data.exchanges) : null),
    [live.data, policy],
  );
  const count = matches && !matches.invalid ? matches.queues.length + matches.exchanges.length : null;

  let body;
  if (live.error !== null && !live.data) body = <p className="text-danger">{live.error}</p>;
  else if (!matches) body = <p className="text-fg-3">Checking…</p>;
  else if (matches.invalid) body = <p className="text-fg-3">The pattern is not a regular expression this preview can test.</p>;
  else if (count === 0) body = <p className="text-fg-3">Nothing matches right now.</p>;
  else
    body = (
      <ul aria-label="Matching objects" className="flex flex-col">
        {matches.queues.slice(0, listedAtMost).map((name) => (
          <li key={`q:${name}`} className="flex h-6 items-center gap-2 font-mono text-xs">
            <Inbox aria-label="queue" className="size-3.5 shrink-0 text-fg-3" />
            <span className="truncate">{name}</span>
          </li>
        ))}
        {matches.exchanges.slice(0, listedAtMost).map((name) => (
          <li key={`e:${name}`} className="flex h-6 items-center gap-2 font-mono text-xs">
            <ArrowLeftRight aria-label="exchange" className="size-3.5 shrink-0 text-fg-3" />
            <span className="truncate">{name}</span>
          </li>
        ))}
      </ul>
    );

  return (
    <section aria-label="Applies to">
      <SectionBar>{count === null ? "Applies to" : `Applies to · ${count}`}</SectionBar>
      <div data-slot="policy-preview" className="px-3 py-2 text-sm">
        {body}
        {live.data?.partial ? <p className="mt-2 text-xs text-fg-3">Preview covers the first {previewPageSize} queues and exchanges.</p> : null}
      </div>
    </section>
  );
}
