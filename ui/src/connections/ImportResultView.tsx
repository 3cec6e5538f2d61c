import { Check } from "lucide-react";
import type { ImportConnectionsResult } from "../data/connectionsExport";
import { connectionCount } from "./importSelection";

export function ImportResultView({ result }: { result: ImportConnectionsResult }) {
  return (
    <div role="status" data-slot="import-result" className="flex flex-col gap-1.5">
      <p className="flex items-center gap-1.5 text-sm text-ok">
        <Check aria-hidden="true" className="size-3.5 shrink-0" />
        Imported {connectionCount(result.imported)}.
      </p>
      {result.warnings.length > 0 ? (
        <ul aria-label="Warnings" className="list-disc pl-5 text-xs text-warn">
          {result.warnings.map((warning, index) => (
            <li key={index}>{warning}</li>
          ))}
        </ul>
      ) : null}
      {result.errors.length > 0 ? (
        <ul aria-label="Errors" className="list-disc pl-5 text-xs text-danger">
          {result.errors.map((failure, index) => (
            <li key={index}>{failure}</li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
