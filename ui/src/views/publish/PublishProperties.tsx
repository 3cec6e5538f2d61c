import type { ReactNode } from "react";
import { cn, dataFont } from "../../kit/cn";
import { Input } from "../../kit/Input";
import { Button } from "../../kit/Button";
import { SectionBar } from "../../kit/SectionBar";
import { Switch } from "../../kit/Switch";
import { digitsOnly, propertiesCount, type PropertyFields } from "./publishForm";

const contentTypes = ["application/json", "text/plain", "application/octet-stream", "application/xml"];

function PropertyRow({ label, htmlFor, children }: { label: string; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="grid grid-cols-[104px_1fr] items-center gap-2">
      <label htmlFor={htmlFor} className={cn(dataFont, "truncate text-[11.5px] text-fg-2")}>
        {label}
      </label>
      <div className="flex min-w-0 items-center gap-1">{children}</div>
    </div>
  );
}

const fieldClass = cn(dataFont, "h-7 text-[12px]");

/** The AMQP properties of the message. */
export function PublishProperties({ fields, onChange }: { fields: PropertyFields; onChange: (fields: PropertyFields) => void }) {
  const set = <K extends keyof PropertyFields>(name: K, value: PropertyFields[K]) => onChange({ ...fields, [name]: value });
  const text = (name: keyof PropertyFields, id: string, placeholder?: string, filter?: (value: string) => string) => (
    <Input
      id={id}
      spellCheck={false}
      autoComplete="off"
      placeholder={placeholder}
      className={fieldClass}
      value={fields[name] as string}
      onChange={(event) => set(name, (filter ? filter(event.target.value) : event.target.value) as never)}
    />
  );
  return (
    <section aria-label="Properties" data-slot="publish-properties">
      <SectionBar count={propertiesCount(fields)}>Properties</SectionBar>
      <div className="flex flex-col gap-1 px-3 pb-3">
        <PropertyRow label="content_type" htmlFor="pub-content-type">
          <Input
            id="pub-content-type"
            list="pub-content-types"
            spellCheck={false}
            autoComplete="off"
            className={fieldClass}
            value={fields.contentType}
            onChange={(event) => set("contentType", event.target.value)}
          />
          <datalist id="pub-content-types">
            {contentTypes.map((type) => (
              <option key={type} value={type} />
            ))}
          </datalist>
        </PropertyRow>
        <PropertyRow label="priority" htmlFor="pub-priority">
          {text("priority", "pub-priority", "0 to 255")}
        </PropertyRow>
        <PropertyRow label="correlation_id" htmlFor="pub-correlation-id">
          {text("correlationId", "pub-correlation-id")}
        </PropertyRow>
        <PropertyRow label="message_id" htmlFor="pub-message-id">
          {text("messageId", "pub-message-id")}
          <Button variant="ghost" size="sm" onClick={() => set("messageId", crypto.randomUUID())}>
            Generate
          </Button>
        </PropertyRow>
        <PropertyRow label="reply_to" htmlFor="pub-reply-to">
          {text("replyTo", "pub-reply-to")}
        </PropertyRow>
        <PropertyRow label="expiration" htmlFor="pub-expiration">
          {text("expiration", "pub-expiration", "ms", (value) => digitsOnly(value))}
        </PropertyRow>
        <PropertyRow label="type" htmlFor="pub-type">
          {text("type", "pub-type")}
        </PropertyRow>
        <PropertyRow label="app_id" htmlFor="pub-app-id">
          {text("appId", "pub-app-id")}
        </PropertyRow>
        <PropertyRow label="timestamp">
          <Switch size="sm" aria-label="timestamp" checked={fields.timestamp} onCheckedChange={(on) => set("timestamp", on)} />
          {fields.timestamp ? <span className="text-xs text-fg-3">now, when published</span> : null}
        </PropertyRow>
      </div>
    </section>
  );
}
