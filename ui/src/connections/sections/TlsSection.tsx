import { Info } from "lucide-react";
import type { TlsOptions } from "../../data/profiles";
import { Field } from "../../kit/Field";
import { FilePicker } from "../FilePicker";
import { tlsActive } from "../managementUrl";
import { SwitchRow } from "../SwitchRow";
import type { SectionProps } from "./sectionProps";

export function TlsSection({ input, update }: SectionProps) {
  const { tls } = input;
  const set = (change: Partial<TlsOptions>) => update("tls", { ...tls, ...change });
  return (
    <div className="flex flex-col gap-4">
      {tlsActive(input) ? null : (
        <p className="flex items-start gap-2 rounded-md bg-fg/6 px-3 py-2 text-sm text-fg-2">
          <Info aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
          {input.source.kind === "uri"
            ? "The URL is http://, so the management API is reached without TLS. These apply to an https:// URL and to amqps."
            : "https is off in General. These apply once it's on, and to amqps."}
        </p>
      )}
      <Field label="Certificate authority" htmlFor="tls-ca" help="PEM file with the CA certificates to trust; the system's when empty.">
        <FilePicker id="tls-ca" value={tls.caFile} placeholder="System trust store" onChange={(caFile) => set({ caFile })} />
      </Field>
      <Field label="Client certificate" htmlFor="tls-cert" help="PEM certificate, for brokers that ask for one (mutual TLS).">
        <FilePicker id="tls-cert" value={tls.certFile} placeholder="None" onChange={(certFile) => set({ certFile })} />
      </Field>
      <Field label="Client key" htmlFor="tls-key" help="Its PEM private key, unencrypted.">
        <FilePicker id="tls-key" value={tls.keyFile} placeholder="None" onChange={(keyFile) => set({ keyFile })} />
      </Field>
      <SwitchRow
        label="Allow invalid certificates"
        description="Skips checking the broker's certificate and host name. Only for self-signed brokers on a private network: it leaves the connection open to impersonation."
        checked={tls.allowInvalidCertificates}
        onCheckedChange={(allowInvalidCertificates) => set({ allowInvalidCertificates })}
      />
    </div>
  );
}
