import type { AmqpOptions } from "../../data/profiles";
import { Field } from "../../kit/Field";
import { Input } from "../../kit/Input";
import { managementHost } from "../managementUrl";
import { SwitchRow } from "../SwitchRow";
import type { SectionProps } from "./sectionProps";

/** The port after amqps is switched: the usual port follows the switch, a chosen one stays. */
export function portAfterAmqpsSwitch(port: number, tls: boolean): number {
  if (tls && port === 5672) return 5671;
  if (!tls && port === 5671) return 5672;
  return port;
}

export function AmqpSection({ input, update }: SectionProps) {
  const { amqp } = input;
  const set = (change: Partial<AmqpOptions>) => update("amqp", { ...amqp, ...change });
  const off = !amqp.enabled;
  return (
    <div className="flex flex-col gap-4">
      <SwitchRow
        label="Use AMQP"
        description="Moving or replaying chosen messages and reading streams go over AMQP 0-9-1, with the same user. Everything else uses the management API."
        checked={amqp.enabled}
        onCheckedChange={(enabled) => set({ enabled })}
      />
      <div className="grid grid-cols-[1fr_120px] gap-3">
        <Field label="Host" htmlFor="amqp-host" help="The management host when empty.">
          <Input
            id="amqp-host"
            value={amqp.host ?? ""}
            placeholder={managementHost(input) || "Same as the management API"}
            disabled={off}
            spellCheck={false}
            onChange={(event) => set({ host: event.target.value === "" ? null : event.target.value })}
          />
        </Field>
        <Field label="Port" htmlFor="amqp-port">
          <Input
            id="amqp-port"
            type="number"
            value={amqp.port}
            disabled={off}
            onChange={(event) => set({ port: Number(event.target.value) })}
          />
        </Field>
      </div>
      <SwitchRow
        label="amqps (TLS)"
        description="Usually port 5671. Uses the certificates of the TLS section."
        checked={amqp.tls}
        disabled={off}
        onCheckedChange={(tls) => set({ tls, port: portAfterAmqpsSwitch(amqp.port, tls) })}
      />
    </div>
  );
}
