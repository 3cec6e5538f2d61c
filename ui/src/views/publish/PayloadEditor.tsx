import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { SegmentedControl } from "../../kit/SegmentedControl";
import type { JsonState, PayloadEncoding } from "./publishForm";

export interface PayloadEditorProps {
  payload: string;
  encoding: PayloadEncoding;
  contentType: string;
  json: JsonState;
  jsonTyped: boolean;
  onPayload: (payload: string) => void;
  onEncoding: (encoding: PayloadEncoding) => void;
  onFormat: () => void;
}

const lineHeight = 20;

/** The payload with its line numbers, its encoding and whether it is JSON. */
export function PayloadEditor({ payload, encoding, contentType, json, jsonTyped, onPayload, onEncoding, onFormat }: PayloadEditorProps) {
  const lines = payload.split("\n").length;
  const badJson = json === "invalid" && jsonTyped;
  return (
    <div data-slot="publish-payload" className="flex min-h-0 min-w-0 flex-1 flex-col">
      <div className="flex h-[30px] shrink-0 items-center gap-2 border-b border-line px-3 text-xs">
        <span className="font-semibold text-fg-2">Payload</span>
        <span className={cn(dataFont, "truncate text-fg-3")}>{contentType.trim() || "no content type"}</span>
        <span className="flex-1" />
        {json === "valid" ? <span className="text-ok">valid JSON</span> : null}
        {json === "invalid" ? <span className={jsonTyped ? "text-danger" : "text-warn"}>invalid JSON</span> : null}
        <SegmentedControl
          aria-label="Payload encoding"
          value={encoding}
          onChange={onEncoding}
          options={[
            { value: "string", label: "Text" },
            { value: "base64", label: "Base64" },
          ]}
        />
        <Button variant="ghost" size="sm" disabled={json !== "valid"} onClick={onFormat}>
          Format
        </Button>
      </div>
      <div className="flex min-h-0 flex-1 overflow-auto">
        <div
          aria-hidden="true"
          className={cn(dataFont, "shrink-0 select-none px-2 pt-2 text-right text-[12px] text-fg-3", badJson && "text-danger")}
          style={{ lineHeight: `${lineHeight}px` }}
        >
          {Array.from({ length: lines }, (_, index) => (
            <div key={index}>{index + 1}</div>
          ))}
        </div>
        <textarea
          aria-label="Payload"
          spellCheck={false}
          wrap="off"
          className={cn(dataFont, "min-w-0 flex-1 resize-none bg-transparent pt-2 pr-3 text-[12px] text-fg outline-none placeholder:text-fg-3")}
          style={{ lineHeight: `${lineHeight}px`, height: lines * lineHeight + 16, tabSize: 2 }}
          placeholder={encoding === "base64" ? "Base64-encoded bytes" : '{ "event": "order.created" }'}
          value={payload}
          onChange={(event) => onPayload(event.target.value)}
        />
      </div>
    </div>
  );
}
