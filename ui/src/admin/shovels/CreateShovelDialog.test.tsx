import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../../data/liveCache";
import type { DialogContext } from "../../shell/dialogs/dialogKinds";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { routedBroker, Refusal, type RouteAnswer } from "../../test/routedBroker";
import CreateShovelDialog from "./CreateShovelDialog";

const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

function open(context: Partial<DialogContext> = {}, routes: Record<string, RouteAnswer> = {}) {
  const fake = routedBroker({ "GET vhosts?columns=name": [{ name: "/" }, { name: "ops" }], ...routes });
  const onClose = vi.fn();
  renderWithConfirm(<CreateShovelDialog context={{ connectionId: "c1", ...context }} onClose={onClose} />);
  return { fake, onClose, user: userEvent.setup() };
}

const end = (title: string) => within(screen.getByRole("group", { name: title }));

async function choose(user: ReturnType<typeof userEvent.setup>, label: string, option: string) {
  await user.click(screen.getByRole("combobox", { name: label }));
  await user.click(await screen.findByRole("option", { name: option }));
}

beforeEach(() => useTabsStore.setState({ tabs: [], activeTabId: null }));
/** Types a whole text at once, as a paste does: the form sees one input event, not one per letter. */
async function fill(user: ReturnType<typeof userEvent.setup>, field: HTMLElement, text: string) {
  await user.click(field);
  await user.paste(text);
}

afterEach(() => dropLive(""));

describe("CreateShovelDialog", () => {
  it("creates a queue-to-queue shovel on this broker and opens the section on it", async () => {
    const { fake, onClose, user } = open();
    expect(screen.getByLabelText("Name")).toHaveFocus();
    await fill(user, screen.getByLabelText("Name"), "move");
    expect(end("Source").getByLabelText("URI")).toHaveValue("amqp://");
    await fill(user, end("Source").getByLabelText("Queue"), "sv-src");
    await fill(user, end("Destination").getByLabelText("Queue"), "sv-dest");
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Virtual host" })).toHaveTextContent("/"));
    await user.click(screen.getByRole("button", { name: "Create shovel" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(fake.writes()).toEqual([
      [
        "PUT parameters/shovel/%2F/move",
        {
          value: {
            "src-protocol": "amqp091",
            "dest-protocol": "amqp091",
            "src-uri": "amqp://",
            "dest-uri": "amqp://",
            "src-queue": "sv-src",
            "dest-queue": "sv-dest",
            "src-prefetch-count": 1000,
            "ack-mode": "on-confirm",
            "src-delete-after": "never",
            "dest-add-forward-headers": false,
          },
        },
      ],
    ]);
    expect(toast.success).toHaveBeenCalledWith("Shovel created", { description: "move on /" });
    expect(useTabsStore.getState().tabs.map((tab) => [tab.section, tab.focus])).toEqual([["shovels", "move"]]);
  });

  it("refuses no-ack with a numeric delete-after before sending anything", async () => {
    const { fake, user } = open();
    await fill(user, screen.getByLabelText("Name"), "move");
    await fill(user, end("Source").getByLabelText("Queue"), "a");
    await choose(user, "Acknowledgement mode", "no-ack");
    await choose(user, "Delete after", "after N messages");
    await fill(user, screen.getByLabelText("Messages"), "50");
    await user.click(screen.getByRole("button", { name: "Create shovel" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("The broker refuses no-ack with a numeric delete-after. Use on-confirm or on-publish.");
    expect(fake.writes()).toEqual([]);
  });

  it("edits an exchange source switched to a queue, saving neither exchange nor key", async () => {
    const shovel = { vhost: "/", name: "s", value: { "src-uri": "amqp://", "src-exchange": "in", "src-exchange-key": "k", "dest-uri": "amqp://", "dest-queue": "out", "src-delete-after": 5 } };
    const { fake, onClose, user } = open({ vhost: "/", name: "s", data: { shovel } });
    expect(screen.getByRole("heading", { name: "Edit shovel" })).toBeInTheDocument();
    expect(end("Source").getByLabelText("Routing key")).toHaveValue("k");
    expect(screen.getByLabelText("Messages")).toHaveValue("5");
    await user.click(end("Source").getByRole("button", { name: "Queue" }));
    await fill(user, end("Source").getByLabelText("Queue"), "q");
    await user.click(screen.getByRole("button", { name: "Save shovel" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [[, body]] = fake.writes();
    expect(body).toMatchObject({ value: { "src-queue": "q", "dest-queue": "out", "src-delete-after": 5 } });
    expect(Object.keys((body as { value: object }).value)).not.toContain("src-exchange");
    expect(Object.keys((body as { value: object }).value)).not.toContain("src-exchange-key");
    expect(useTabsStore.getState().tabs).toEqual([]);
  });

  it("shows a refused URI with its password masked and keeps the typed values", async () => {
    const typed = "amqp://bob:s3cret@localhost:notaport";
    const { onClose, user } = open({}, { "PUT parameters/shovel/%2F/bad": new Refusal(`Validation failed\n\n&quot;${typed}&quot; not a valid URI`) });
    await fill(user, screen.getByLabelText("Name"), "bad");
    await user.clear(end("Source").getByLabelText("URI"));
    await fill(user, end("Source").getByLabelText("URI"), typed);
    await fill(user, end("Source").getByLabelText("Queue"), "a");
    await user.click(screen.getByRole("button", { name: "Create shovel" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent('"amqp://bob:***@localhost:notaport" not a valid URI');
    expect(alert.textContent).not.toContain("s3cret");
    expect(end("Source").getByLabelText("URI")).toHaveValue(typed);
    expect(onClose).not.toHaveBeenCalled();
  });
});
