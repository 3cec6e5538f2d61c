import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore } from "../data/connectionsStore";
import type { ConnectionProfile, ConnectionSummary } from "../data/profiles";
import type { ConnectionTestResult } from "../data/sessions";
import { TooltipProvider } from "../kit/menus";
import { ConnectionForm } from "./ConnectionForm";
import { callsOf, connectionsBridge, failing } from "./testBridge";
import { savedProfile } from "./testProfiles";

const summary = (id: string, name: string): ConnectionSummary => ({
  id,
  name,
  color: null,
  environment: "development",
  summary: "http://localhost:15672",
  readOnly: false,
  typedConfirmation: false,
});

function renderForm(props: { editing?: ConnectionProfile; copyOf?: ConnectionProfile } = {}) {
  const onSaved = vi.fn();
  const onCancel = vi.fn();
  render(
    <TooltipProvider>
      <ConnectionForm {...props} onSaved={onSaved} onCancel={onCancel} />
    </TooltipProvider>,
  );
  return { onSaved, onCancel, user: userEvent.setup() };
}

const button = (name: string) => screen.getByRole("button", { name });
const section = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });
const field = (label: string) => screen.getByLabelText(label);
const badgeOf = (name: string) => section(name).querySelector("[data-slot=section-badge]")?.textContent ?? null;

let invoke: ReturnType<typeof connectionsBridge>;

beforeEach(() => {
  invoke = connectionsBridge({
    save_connection_profile: (args: Record<string, unknown>) => {
      const input = args.input as { id: string; name: string };
      return summary(input.id, input.name);
    },
    list_connection_profiles: [],
    connect: { sessionId: "s1", serverVersion: "3.10.7", managementVersion: null, clusterName: null, erlangVersion: null, user: "guest", tags: [], readOnly: false, amqp: true },
  });
});

describe("a new connection", () => {
  it("opens on General with the name focused, the teal colour chosen, an empty URL and Save waiting for a name", async () => {
    useConnectionsStore.setState({ error: "an earlier failure", lastTestResult: { success: true, message: "old", serverVersion: null, clusterName: null, amqpReachable: null } });
    const { user } = renderForm();
    expect(screen.getByRole("dialog", { name: "New connection" })).toBeInTheDocument();
    expect(field("Name")).toHaveFocus();
    expect(section("General")).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("radio", { name: "Color #1E9AA6" })).toHaveAttribute("aria-checked", "true");
    expect(screen.queryByText("Automatic")).not.toBeInTheDocument();
    expect(button("URL")).toHaveAttribute("aria-pressed", "true");
    expect(field("Management API URL")).toHaveValue("");
    // The store's shared test result and error are cleared when the form opens.
    expect(useConnectionsStore.getState()).toMatchObject({ error: null, lastTestResult: null });
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();

    expect(button("Save")).toBeDisabled();
    expect(button("Save and connect")).toBeDisabled();
    expect(button("Test connection")).toBeEnabled();
    await user.type(field("Name"), "Local");
    expect(button("Save")).toBeEnabled();
    expect(button("Save and connect")).toBeEnabled();
  });

  it("reads the URL as it is typed: the user name fills Username and the password is said to move to the keychain", async () => {
    const { user } = renderForm();
    await user.type(field("Management API URL"), "https://ops%40eu:secret@rabbit.eu");
    expect(field("Username")).toHaveValue("ops@eu");
    const facts = within(screen.getByRole("list", { name: "Read from the URL" }));
    expect(facts.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "hostrabbit.eu",
      "port443(the scheme's default)",
      "TLSyes",
      "API/api",
      "userops@eu",
      "passwordmoves to the keychain",
    ]);
    expect(badgeOf("TLS")).toBe("on");
  });

  it("refuses a raw @ in the URL's user part until it is written as %40", async () => {
    const { user } = renderForm();
    await user.type(field("Name"), "Ops");
    await user.type(field("Management API URL"), "https://ops:p@ss@rabbit.eu");
    expect(screen.getByRole("alert")).toHaveTextContent('Write an "@" in the user name or password as %40.');
    expect(screen.queryByRole("list", { name: "Read from the URL" })).not.toBeInTheDocument();
    expect(button("Save")).toBeDisabled();
    expect(button("Save and connect")).toBeDisabled();
    expect(button("Test connection")).toBeDisabled();

    await user.clear(field("Management API URL"));
    await user.type(field("Management API URL"), "https://ops:p%40ss@rabbit.eu");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(button("Save")).toBeEnabled();
    expect(button("Test connection")).toBeEnabled();
  });

  it("shows why a URL can't be read", async () => {
    const { user } = renderForm();
    await user.type(field("Management API URL"), "http://:15672");
    expect(screen.getByRole("alert")).toHaveTextContent("The URL has no host.");
    await user.clear(field("Management API URL"));
    await user.type(field("Management API URL"), "rabbit");
    expect(screen.getByRole("alert")).toHaveTextContent("Use http(s)://host:port, the port of the management plugin (15672, or 15671 over TLS).");
  });

  it("switches to a URL pasted into the Host field, and back and forth leaves an empty URL", async () => {
    const { user } = renderForm();
    await user.click(button("Host and port"));
    expect(field("Host")).toHaveValue("localhost");
    expect(field("Port")).toHaveValue(15672);
    expect(badgeOf("TLS")).toBe("off");
    await user.click(screen.getByRole("switch", { name: "https" }));
    expect(badgeOf("TLS")).toBe("on");

    await user.clear(field("Host"));
    await user.click(field("Host"));
    await user.paste("  http://admin@rabbit.local:15672 ");
    expect(button("URL")).toHaveAttribute("aria-pressed", "true");
    expect(field("Management API URL")).toHaveValue("http://admin@rabbit.local:15672");
    expect(field("Username")).toHaveValue("admin");

    await user.click(button("Host and port"));
    await user.click(button("URL"));
    expect(field("Management API URL")).toHaveValue("");
  });

  it("keeps the typed address when the kind already shown is chosen again", async () => {
    const { user } = renderForm();
    await user.type(field("Management API URL"), "http://rabbit.local:15672");
    await user.click(button("URL"));
    expect(field("Management API URL")).toHaveValue("http://rabbit.local:15672");

    await user.click(button("Host and port"));
    await user.clear(field("Host"));
    await user.type(field("Host"), "rabbit.local");
    await user.click(button("Host and port"));
    expect(field("Host")).toHaveValue("rabbit.local");
  });

  it("gives an empty port as 0", async () => {
    const { user } = renderForm();
    await user.click(button("Host and port"));
    await user.clear(field("Port"));
    expect(field("Port")).toHaveValue(0);
  });

  it("shows the credential fields of the chosen authentication", async () => {
    const { user } = renderForm();
    expect(field("Password")).toHaveAttribute("placeholder", "From the URL");
    expect(field("Username")).toHaveAttribute("placeholder", "From the URL, else guest");
    expect(screen.getByText("A user of the broker; the password is kept out of the connection file.")).toBeInTheDocument();
    expect(screen.getAllByText("Saved in the system keychain, never in the connection file")).toHaveLength(1);

    await user.click(button("OAuth 2"));
    expect(field("Issuer")).toBeInTheDocument();
    expect(field("Client ID")).toHaveAttribute("placeholder", "velmora");
    expect(field("Client secret")).toHaveAttribute("type", "password");
    expect(field("Scope")).toHaveAttribute("placeholder", "rabbitmq.tag:administrator");
    expect(screen.queryByLabelText("Password")).not.toBeInTheDocument();

    await user.click(button("x509 certificate"));
    expect(screen.queryByLabelText("Issuer")).not.toBeInTheDocument();
    expect(screen.queryByLabelText("Username")).not.toBeInTheDocument();

    act(() => useConnectionsStore.setState({ secretBackend: { backend: "encrypted_file", warning: "no keychain" } }));
    await user.click(button("Password"));
    expect(screen.getByText("Saved encrypted, never in the connection file")).toBeInTheDocument();
  });

  it("keeps the colour automatic when the chosen swatch is picked again, and moves with the arrow keys", async () => {
    const { user } = renderForm();
    await user.click(screen.getByRole("radio", { name: "Color #1E9AA6" }));
    expect(screen.getByText("Automatic")).toBeInTheDocument();
    const checked = screen.getAllByRole("radio").filter((radio) => radio.getAttribute("aria-checked") === "true");
    expect(checked).toHaveLength(1);

    await user.click(screen.getByRole("radio", { name: "Color #4FA25A" }));
    expect(button("Use automatic")).toBeInTheDocument();
    await user.keyboard("{ArrowLeft}");
    expect(screen.getByRole("radio", { name: "Color #6E7380" })).toHaveAttribute("aria-checked", "true");
    expect(screen.getByRole("radio", { name: "Color #6E7380" })).toHaveFocus();
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("radio", { name: "Color #4FA25A" })).toHaveAttribute("aria-checked", "true");
    await user.click(button("Use automatic"));
    expect(screen.getByText("Automatic")).toBeInTheDocument();
  });
});

describe("the sections", () => {
  it("are tabs that the arrow keys, Home and End move through, with wrap-around", async () => {
    const { user } = renderForm();
    const list = screen.getByRole("tablist", { name: "Connection settings" });
    expect(within(list).getAllByRole("tab").map((tab) => tab.getAttribute("tabindex"))).toEqual(["0", "-1", "-1", "-1", "-1", "-1"]);
    section("General").focus();
    await user.keyboard("{ArrowUp}");
    expect(section("Advanced")).toHaveFocus();
    expect(screen.getByRole("tabpanel")).toHaveAccessibleName(/Advanced/);
    await user.keyboard("{ArrowDown}");
    expect(section("General")).toHaveFocus();
    await user.keyboard("{End}");
    expect(section("Advanced")).toHaveAttribute("aria-selected", "true");
    await user.keyboard("{Home}");
    expect(section("General")).toHaveAttribute("aria-selected", "true");
    await user.keyboard("{ArrowDown}");
    expect(section("TLS")).toHaveAttribute("aria-selected", "true");
    expect(section("TLS")).toHaveAttribute("tabindex", "0");
  });

  it("TLS says when its settings don't apply yet, and offers file pickers", async () => {
    const { user } = renderForm();
    await user.click(section("TLS"));
    expect(
      screen.getByText("The URL is http://, so the management API is reached without TLS. These apply to an https:// URL and to amqps."),
    ).toBeInTheDocument();
    expect(field("Certificate authority")).toHaveAttribute("placeholder", "System trust store");
    expect(field("Client certificate")).toHaveAttribute("readonly");
    expect(screen.queryByRole("button", { name: "Clear file" })).not.toBeInTheDocument();
  });

  it("picks a file in the native open dialog, starting at the current path; cancelling changes nothing", async () => {
    let chosen: string | null = "/etc/velmora/ca.pem";
    invoke.mockImplementation(async (command: string) => (command === "plugin:dialog|open" ? chosen : null));
    const { user } = renderForm();
    await user.click(section("TLS"));
    const [chooseCa] = screen.getAllByRole("button", { name: "Choose file..." });
    await user.click(chooseCa);
    expect(field("Certificate authority")).toHaveValue("/etc/velmora/ca.pem");
    expect(field("Certificate authority")).toHaveAttribute("title", "/etc/velmora/ca.pem");
    chosen = null;
    await user.click(chooseCa);
    expect(field("Certificate authority")).toHaveValue("/etc/velmora/ca.pem");
    expect(callsOf(invoke, "plugin:dialog|open")).toEqual([
      { multiple: false, directory: false },
      { multiple: false, directory: false, defaultPath: "/etc/velmora/ca.pem" },
    ]);
    await user.click(screen.getByRole("button", { name: "Clear file" }));
    expect(field("Certificate authority")).toHaveValue("");
  });

  it("AMQP moves the usual port with the amqps switch and leaves a chosen one", async () => {
    const { user } = renderForm();
    await user.type(field("Management API URL"), "http://rabbit.eu:15672");
    await user.click(section("AMQP"));
    expect(field("Host")).toHaveAttribute("placeholder", "rabbit.eu");
    const amqps = screen.getByRole("switch", { name: "amqps (TLS)" });
    await user.click(amqps);
    expect(field("Port")).toHaveValue(5671);
    expect(badgeOf("AMQP")).toBe("amqps");
    await user.click(amqps);
    expect(field("Port")).toHaveValue(5672);
    await user.clear(field("Port"));
    await user.type(field("Port"), "5673");
    await user.click(amqps);
    expect(field("Port")).toHaveValue(5673);

    await user.click(screen.getByRole("switch", { name: "Use AMQP" }));
    expect(field("Host")).toBeDisabled();
    expect(field("Port")).toBeDisabled();
    expect(amqps).toBeDisabled();
    expect(badgeOf("AMQP")).toBe("off");
  });

  it("SSH starts again from the defaults after the tunnel was switched off", async () => {
    const { user } = renderForm();
    await user.click(section("SSH tunnel"));
    expect(field("SSH host")).toBeDisabled();
    const tunnel = screen.getByRole("switch", { name: "Connect through an SSH tunnel" });
    await user.click(tunnel);
    expect(badgeOf("SSH tunnel")).toBe("on");
    await user.type(field("SSH host"), "bastion");
    await user.clear(field("Port"));
    await user.type(field("Port"), "2222");
    expect(field("SSH password")).toBeEnabled();
    await user.click(tunnel);
    await user.click(tunnel);
    expect(field("SSH host")).toHaveValue("");
    expect(field("Port")).toHaveValue(22);
    expect(screen.getByRole("combobox", { name: "Authenticate with" })).toHaveTextContent("Password");
  });

  it("Safety holds the typed-name switch on in production and shows the stored choice elsewhere", async () => {
    const { user } = renderForm();
    await user.click(section("Safety"));
    const typed = screen.getByRole("switch", { name: "Ask for the connection's name before destructive actions" });
    expect(typed).not.toBeChecked();
    expect(badgeOf("Safety")).toBe("standard");
    await user.click(section("General"));
    await user.click(button("Production"));
    expect(screen.getByText("Production: destructive actions always ask for the connection's name to be typed.")).toBeInTheDocument();
    await user.click(section("Safety"));
    const held = screen.getByRole("switch", { name: "Ask for the connection's name before destructive actions" });
    expect(held).toBeChecked();
    expect(held).toBeDisabled();
    expect(held).toHaveAccessibleDescription(/^Always on in production/);
    expect(badgeOf("Safety")).toBe("strict");
    await user.click(section("General"));
    await user.click(button("Staging"));
    await user.click(section("Safety"));
    expect(screen.getByRole("switch", { name: "Ask for the connection's name before destructive actions" })).not.toBeChecked();
    await user.click(screen.getByRole("switch", { name: "Read-only" }));
    expect(badgeOf("Safety")).toBe("read-only");
  });

  it("Advanced counts what is set and its reset keeps the safety switches", async () => {
    const { user } = renderForm();
    await user.click(section("Safety"));
    await user.click(screen.getByRole("switch", { name: "Read-only" }));
    await user.click(section("Advanced"));
    expect(badgeOf("Advanced")).toBeNull();
    await user.type(field("Request timeout (ms)"), "30000");
    await user.click(screen.getByRole("switch", { name: "Show system objects" }));
    expect(badgeOf("Advanced")).toBe("2 set");
    await user.clear(field("Request timeout (ms)"));
    expect(badgeOf("Advanced")).toBe("1 set");
    await user.type(field("Refresh interval (ms)"), "1000");
    await user.click(button("Reset advanced options"));
    expect(badgeOf("Advanced")).toBeNull();
    expect(field("Refresh interval (ms)")).toHaveValue(null);
    expect(badgeOf("Safety")).toBe("read-only");
  });
});

describe("the footer", () => {
  const connected: ConnectionTestResult = {
    success: true,
    message: "Connected as velmora-admin",
    serverVersion: "3.10.7",
    clusterName: "rabbit@eu",
    amqpReachable: true,
  };

  it("tests the input as it stands and shows what the broker said", async () => {
    let answer!: (result: ConnectionTestResult) => void;
    invoke.mockImplementation(async (command: string) =>
      command === "test_connection" ? new Promise((resolve) => (answer = resolve)) : null,
    );
    const { user } = renderForm();
    await user.type(field("Management API URL"), "http://localhost:15672");
    await user.type(field("Password"), "pw");
    await user.click(button("Test connection"));
    expect(screen.getByText("Connecting…")).toBeInTheDocument();
    expect(button("Test connection")).toBeDisabled();
    expect(button("Save and connect")).toBeDisabled();
    const [sent] = callsOf(invoke, "test_connection");
    expect(sent.input).toMatchObject({ id: null, password: "pw", username: "guest", source: { kind: "uri", uri: "http://localhost:15672" } });
    expect(Object.keys(sent.input as object)).toHaveLength(16);

    await act(async () => answer(connected));
    const line = screen.getByText(/^Connected/).closest("[role=status]")!;
    expect(line).toHaveTextContent("Connected · rabbit@eu · RabbitMQ 3.10.7 · AMQP reachable");
    expect(line).toHaveAttribute("title", "Connected as velmora-admin");
  });

  it.each<[string, Partial<ConnectionTestResult>, string]>([
    ["no facts", { serverVersion: null, clusterName: null, amqpReachable: null }, "Connected"],
    ["a silent AMQP port", { clusterName: null, amqpReachable: false }, "Connected · RabbitMQ 3.10.7 · AMQP port not answering"],
  ])("shows a success with %s", async (_, change, text) => {
    invoke.mockImplementation(async (command: string) => (command === "test_connection" ? { ...connected, ...change } : null));
    const { user } = renderForm();
    await user.click(button("Test connection"));
    expect(await screen.findByText(/^Connected/)).toBeInTheDocument();
    expect(screen.getByText(/^Connected/).closest("[role=status]")).toHaveTextContent(text);
  });

  it("shows a failed test in the footer and a failed command above the section", async () => {
    const failed = { success: false, message: "Connection refused (os error 111)", serverVersion: null, clusterName: null, amqpReachable: null };
    invoke.mockImplementation(async (command: string) => (command === "test_connection" ? failed : null));
    const { user } = renderForm();
    await user.click(button("Test connection"));
    const line = await screen.findByText("Connection refused (os error 111)");
    expect(line.closest("[tabindex='0']")).not.toBeNull();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();

    invoke.mockImplementation(failing("invalid input: connection color must be a #RRGGBB hex value, got \"\""));
    await user.click(button("Test connection"));
    expect(await screen.findByRole("alert")).toHaveTextContent("invalid input: connection color must be a #RRGGBB hex value");
  });

  it("saves under a new id drawn when the form opened, connects without waiting and closes", async () => {
    const { user, onSaved } = renderForm();
    await user.type(field("Name"), "Local");
    await user.type(field("Management API URL"), "http://localhost:15672");
    await user.click(button("Save and connect"));
    const [saved] = callsOf(invoke, "save_connection_profile");
    const input = saved.input as { id: string; name: string; color: string };
    expect(input.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(input).toMatchObject({ name: "Local", color: "#1E9AA6" });
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(callsOf(invoke, "connect")).toEqual([{ id: input.id }]);
  });

  it("Save alone doesn't connect", async () => {
    const { user, onSaved } = renderForm();
    await user.type(field("Name"), "Local");
    await user.click(button("Save"));
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(callsOf(invoke, "connect")).toEqual([]);
  });

  it("stays open with the error when saving fails, and a second save retries", async () => {
    invoke.mockImplementation(failing("io error: disk full"));
    const { user, onSaved } = renderForm();
    await user.type(field("Name"), "Local");
    await user.click(button("Save and connect"));
    expect(await screen.findByRole("alert")).toHaveTextContent("io error: disk full");
    expect(onSaved).not.toHaveBeenCalled();
    expect(callsOf(invoke, "connect")).toEqual([]);

    invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) =>
      command === "save_connection_profile" ? summary((args.input as { id: string }).id, "Local") : command === "list_connection_profiles" ? [] : null,
    );
    await user.click(button("Save"));
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("Cancel and Escape cancel", async () => {
    const { user, onCancel } = renderForm();
    await user.click(button("Cancel"));
    await user.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});

describe("editing and duplicating", () => {
  it("edits a saved profile: its secrets stay saved unless typed again, and a connected profile says when changes apply", async () => {
    const profile = savedProfile({ auth: "password", environment: "staging" });
    const { user, onSaved } = renderForm({ editing: profile });
    act(() =>
      useConnectionsStore.setState({
        sessions: { [profile.id]: { connectionId: profile.id, sessionId: "s", serverVersion: null, managementVersion: null, clusterName: null, erlangVersion: null, user: "ops", tags: [], readOnly: false, amqp: true } },
      }),
    );
    expect(screen.getByRole("dialog", { name: "Edit connection · Orders EU" })).toBeInTheDocument();
    expect(screen.getByText("You're connected with this connection. Changes apply the next time you connect.")).toBeInTheDocument();
    expect(field("Password")).toHaveValue("");
    expect(field("Password")).toHaveAttribute("placeholder", "Saved - leave blank to keep");
    await user.type(field("Password"), "x");
    await user.clear(field("Password"));
    await user.click(section("SSH tunnel"));
    expect(field("Key passphrase")).toHaveAttribute("placeholder", "Saved - leave blank to keep");
    await user.click(button("Save"));
    const [saved] = callsOf(invoke, "save_connection_profile");
    expect(saved.input).toMatchObject({ id: profile.id, name: "Orders EU", password: null, sshKeyPassphrase: null, oauth2: { hasSecret: true } });
    expect(onSaved).toHaveBeenCalled();
  });

  it("duplicates under a new id and name, without passwords or the flags of saved secrets", async () => {
    const profile = savedProfile();
    const { user } = renderForm({ copyOf: profile });
    expect(screen.getByRole("dialog", { name: "New connection from Orders EU" })).toBeInTheDocument();
    expect(screen.getByText("Saved passwords aren't copied: enter them again.")).toBeInTheDocument();
    expect(field("Name")).toHaveValue("Orders EU copy");
    expect(field("Client secret")).toHaveAttribute("placeholder", "");
    await user.click(section("SSH tunnel"));
    expect(screen.queryByText("Saved passwords aren't copied: enter them again.")).not.toBeInTheDocument();
    expect(field("Key passphrase")).toHaveAttribute("placeholder", "Only if the key is encrypted");
    await user.click(button("Save"));
    const [saved] = callsOf(invoke, "save_connection_profile");
    const input = saved.input as Record<string, unknown> & { id: string };
    expect(input.id).not.toBe(profile.id);
    expect(input).toMatchObject({
      name: "Orders EU copy",
      password: null,
      oauth2ClientSecret: null,
      sshPassword: null,
      sshKeyPassphrase: null,
      oauth2: { hasSecret: false },
      sshTunnel: { privateKeyHasPassphrase: false, host: "bastion.eu" },
    });
  });
});
