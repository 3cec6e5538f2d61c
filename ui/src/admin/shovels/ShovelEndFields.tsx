// One end of a shovel in its dialog: URIs, then a queue or an exchange with its routing key.
import { Input, Textarea } from "../../kit/Input";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { FormField, FormRow } from "../shared/FormField";
import type { EndForm, EndKind } from "./shovelForm";

const kindOptions = [
  { value: "queue" as EndKind, label: "Queue" },
  { value: "exchange" as EndKind, label: "Exchange" },
];

export function ShovelEndFields({
  id,
  title,
  end,
  value,
  onChange,
}: {
  id: string;
  title: "Source" | "Destination";
  end: "src" | "dest";
  value: EndForm;
  onChange: (value: EndForm) => void;
}) {
  const source = end === "src";
  const field = (name: string) => `${id}-${end}-${name}`;
  return (
    <fieldset aria-label={title} className="flex flex-col gap-3 rounded-md border border-line px-3 pt-1 pb-3">
      <legend className="px-1 text-sm font-semibold text-fg-2">{title}</legend>
      <FormField label="URI" htmlFor={field("uri")} help={'"amqp://" alone is this broker, on its default vhost "/"; amqp:///billing names the vhost billing. One URI per line to list fallbacks.'}>
        <Textarea
          id={field("uri")}
          rows={1}
          spellCheck={false}
          autoComplete="off"
          className="font-mono text-xs"
          value={value.uris}
          onChange={(event) => onChange({ ...value, uris: event.target.value })}
        />
      </FormField>
      <SegmentedControl aria-label={`${title} kind`} value={value.kind} onChange={(kind) => onChange({ ...value, kind })} options={kindOptions} />
      {value.kind === "queue" ? (
        <FormField label="Queue" htmlFor={field("queue")} help={source ? undefined : "Leave empty to keep each message's own routing key."}>
          <Input id={field("queue")} spellCheck={false} value={value.queue} onChange={(event) => onChange({ ...value, queue: event.target.value })} />
        </FormField>
      ) : (
        <FormRow>
          <FormField label="Exchange" htmlFor={field("exchange")}>
            <Input id={field("exchange")} spellCheck={false} value={value.exchange} onChange={(event) => onChange({ ...value, exchange: event.target.value })} />
          </FormField>
          <FormField label="Routing key" htmlFor={field("key")} help={source ? "Binding key for the shovel's own queue." : "Leave empty to keep each message's."}>
            <Input id={field("key")} spellCheck={false} value={value.key} onChange={(event) => onChange({ ...value, key: event.target.value })} />
          </FormField>
        </FormRow>
      )}
    </fieldset>
  );
}
