import { SectionBar } from "../../kit/SectionBar";
import { LimitEditor } from "../shared/LimitEditor";
import { scopeLimits, type LimitScope } from "./limitRows";
import { clearLimit, setLimit } from "./limitWrites";

/** The limits of one vhost or user, as an inspector shows them: one editor per limit of its scope. */
export function TargetLimits({
  cid,
  scope,
  target,
  limits,
  readOnly,
}: {
  cid: string;
  scope: LimitScope;
  target: string;
  limits: Readonly<Record<string, number>>;
  readOnly: boolean;
}) {
  return (
    <section aria-label="Limits" data-slot="target-limits">
      <SectionBar>Limits</SectionBar>
      <div className="flex flex-col gap-1.5 px-3 py-2">
        {scopeLimits[scope].map((limit) => (
          <LimitEditor
            key={limit}
            label={limit}
            value={limits[limit]}
            readOnly={readOnly}
            onSet={(value) => void setLimit(cid, scope, target, limit, value)}
            onClear={() => void clearLimit(cid, scope, target, limit)}
          />
        ))}
      </div>
    </section>
  );
}
