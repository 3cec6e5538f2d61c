import type { AuthKind, ConnectionSource } from "../../data/profiles";
import { cn, dataFont } from "../../kit/cn";
import { connectionColor, environmentOptions } from "../../kit/connectionColor";
import { Field, SectionTitle } from "../../kit/Field";
import { Input } from "../../kit/Input";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { ColorPicker } from "../ColorPicker";
import { looksLikeUrl, userFromUrl } from "../managementUrl";
import { SecretHelp, savedSecretPlaceholder, secretValue } from "../SecretHelp";
import { SwitchRow } from "../SwitchRow";
import { UrlFacts } from "../UrlFacts";
import type { SectionProps } from "./sectionProps";

const environmentChoices = environmentOptions.map((option) => ({ value: option.id, label: option.label }));

const sourceChoices = [
  { value: "uri", label: "URL" },
  { value: "manual", label: "Host and port" },
] as const;

const authChoices = [
  { value: "password", label: "Password" },
  { value: "oauth2", label: "OAuth 2" },
  { value: "x509", label: "x509 certificate" },
] as const;

const authHelp: Record<AuthKind, string> = {
  password: "A user of the broker; the password is kept out of the connection file.",
  oauth2:
    "The app gets a token from the issuer with these client credentials and renews it before it expires; RabbitMQ needs its OAuth 2 plugin.",
  x509:
    "Uses the client certificate and key from the TLS section. AMQP logs in with EXTERNAL (the broker takes the user from the certificate); the management API gets the certificate and no password, for a proxy in front of it that authenticates certificates.",
};

/** Fields that take addresses and names as typed, without the page's text help. */
const plainText = { spellCheck: false, autoCapitalize: "off", autoCorrect: "off" } as const;

export function GeneralSection({ input, update, editing, formId }: SectionProps) {
  const { source } = input;

  // A URL written into the field also names the user, when it carries one.
  const setUri = (uri: string) => {
    update("source", { kind: "uri", uri });
    const user = userFromUrl(uri);
    if (user !== null) update("username", user);
  };
  const setHost = (text: string) => {
    if (looksLikeUrl(text)) return setUri(text.trim());
    if (source.kind === "manual") update("source", { ...source, host: text });
  };
  // Choosing the kind already shown keeps what was typed; only a switch starts the address afresh.
  const setSourceKind = (kind: ConnectionSource["kind"]) => {
    if (kind === source.kind) return;
    update("source", kind === "uri" ? { kind: "uri", uri: "" } : { kind: "manual", host: "localhost", port: 15672 });
  };

  return (
    <div className="flex flex-col gap-4">
      <Field label="Name" htmlFor="conn-name">
        <Input id="conn-name" value={input.name} placeholder="e.g. Production EU" onChange={(event) => update("name", event.target.value)} />
      </Field>
      <Field
        label="Environment"
        help={
          input.environment === "production"
            ? "Production: destructive actions always ask for the connection's name to be typed."
            : "Groups the connection in the Explorer."
        }
      >
        <SegmentedControl value={input.environment} options={environmentChoices} onChange={(value) => update("environment", value)} />
      </Field>
      <Field label="Color" help="Tints the toolbar, the tab underline and the status bar, so production never looks like local.">
        <ColorPicker value={input.color} automaticColor={connectionColor(formId)} onChange={(color) => update("color", color)} />
      </Field>

      <SectionTitle>Management API</SectionTitle>
      <Field label="Connect with">
        <SegmentedControl value={source.kind} options={sourceChoices} onChange={setSourceKind} />
      </Field>
      {source.kind === "uri" ? (
        <Field label="Management API URL" htmlFor="conn-uri">
          <Input
            id="conn-uri"
            className={cn(dataFont, "text-[12.5px]")}
            value={source.uri}
            placeholder="https://rabbitmq.internal.example:15671"
            {...plainText}
            onChange={(event) => setUri(event.target.value)}
          />
          <UrlFacts text={source.uri} />
        </Field>
      ) : (
        <>
          <div className="grid grid-cols-[1fr_120px] gap-3">
            <Field label="Host" htmlFor="conn-host">
              <Input id="conn-host" value={source.host} placeholder="localhost" {...plainText} onChange={(event) => setHost(event.target.value)} />
            </Field>
            <Field label="Port" htmlFor="conn-port">
              <Input
                id="conn-port"
                type="number"
                value={source.port}
                onChange={(event) => update("source", { ...source, port: Number(event.target.value) })}
              />
            </Field>
          </div>
          <SwitchRow
            label="https"
            description="The management plugin listens with TLS (usually port 15671). Certificates are in the TLS section."
            checked={input.tls.enabled}
            onCheckedChange={(enabled) => update("tls", { ...input.tls, enabled })}
          />
        </>
      )}

      <Field label="Authentication" help={authHelp[input.auth]}>
        <SegmentedControl value={input.auth} options={authChoices} onChange={(auth) => update("auth", auth)} />
      </Field>
      <Credentials input={input} update={update} editing={editing} formId={formId} />
    </div>
  );
}

function Credentials({ input, update, editing }: SectionProps) {
  if (input.auth === "x509") return null;
  if (input.auth === "oauth2") {
    const { oauth2 } = input;
    return (
      <>
        <Field label="Issuer" htmlFor="conn-issuer">
          <Input
            id="conn-issuer"
            value={oauth2.issuer}
            placeholder="https://login.example.com/realms/rabbitmq"
            {...plainText}
            onChange={(event) => update("oauth2", { ...oauth2, issuer: event.target.value })}
          />
        </Field>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Client ID" htmlFor="conn-client-id">
            <Input
              id="conn-client-id"
              value={oauth2.clientId}
              placeholder="velmora"
              {...plainText}
              onChange={(event) => update("oauth2", { ...oauth2, clientId: event.target.value })}
            />
          </Field>
          <Field label="Client secret" htmlFor="conn-client-secret" help={<SecretHelp />}>
            <Input
              id="conn-client-secret"
              type="password"
              value={input.oauth2ClientSecret ?? ""}
              placeholder={editing?.oauth2.hasSecret ? savedSecretPlaceholder : ""}
              onChange={(event) => update("oauth2ClientSecret", secretValue(event.target.value))}
            />
          </Field>
        </div>
        <Field label="Scope" htmlFor="conn-scope" help="Optional: the issuer's defaults when blank.">
          <Input
            id="conn-scope"
            value={oauth2.scope ?? ""}
            placeholder="rabbitmq.tag:administrator"
            {...plainText}
            onChange={(event) => update("oauth2", { ...oauth2, scope: event.target.value === "" ? null : event.target.value })}
          />
        </Field>
      </>
    );
  }
  const fromUrl = input.source.kind === "uri";
  return (
    <div className="grid grid-cols-2 gap-3">
      <Field label="Username" htmlFor="conn-user">
        <Input
          id="conn-user"
          value={input.username ?? ""}
          placeholder={fromUrl ? "From the URL, else guest" : "guest"}
          {...plainText}
          onChange={(event) => update("username", event.target.value === "" ? null : event.target.value)}
        />
      </Field>
      <Field label="Password" htmlFor="conn-password" help={<SecretHelp />}>
        <Input
          id="conn-password"
          type="password"
          value={input.password ?? ""}
          placeholder={editing?.hasPassword ? savedSecretPlaceholder : fromUrl ? "From the URL" : "Optional"}
          onChange={(event) => update("password", secretValue(event.target.value))}
        />
      </Field>
    </div>
  );
}
