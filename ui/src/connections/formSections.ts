// The form's sections in order, the short badge each shows in the section list, and when the
// footer's buttons may act.
import type { ProfileFormInput } from "./profileDefaults";
import { sourceRefusal, tlsActive } from "./managementUrl";

export type FormSectionId = "general" | "tls" | "amqp" | "ssh" | "safety" | "advanced";

export const formSections: readonly { id: FormSectionId; label: string }[] = [
  { id: "general", label: "General" },
  { id: "tls", label: "TLS" },
  { id: "amqp", label: "AMQP" },
  { id: "ssh", label: "SSH tunnel" },
  { id: "safety", label: "Safety" },
  { id: "advanced", label: "Advanced" },
];

/** The badge of each section; a section without one is missing. */
export function sectionBadges(input: ProfileFormInput): Partial<Record<FormSectionId, string>> {
  const { amqp, sshTunnel, advanced } = input;
  const badges: Partial<Record<FormSectionId, string>> = {
    tls: tlsActive(input) ? "on" : "off",
    amqp: !amqp.enabled ? "off" : amqp.tls ? "amqps" : "on",
    ssh: sshTunnel?.enabled ? "on" : "off",
    safety: advanced.readOnly
      ? "read-only"
      : input.environment === "production" || advanced.typedConfirmation
        ? "strict"
        : "standard",
  };
  const setCount =
    (advanced.requestTimeoutMs !== null ? 1 : 0) +
    (advanced.refreshIntervalMs !== null ? 1 : 0) +
    (advanced.showSystemObjects ? 1 : 0);
  if (setCount > 0) badges.advanced = `${setCount} set`;
  return badges;
}

/** The input may be tested: its address is one the native side reads as the user meant it. */
export function canTest(input: ProfileFormInput, loading: boolean): boolean {
  return !loading && sourceRefusal(input.source) === null;
}

/** The input may be saved: it can be tested and has a name. */
export function canSave(input: ProfileFormInput, loading: boolean): boolean {
  return canTest(input, loading) && input.name !== "";
}
