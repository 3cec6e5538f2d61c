import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { ConnectionSummary } from "../../data/profiles";
import { WelcomeContent, type WelcomeContentProps } from "./WelcomeScreen";

const local: ConnectionSummary = {
  id: "p1",
  name: "local",
  color: null,
  environment: "development",
  summary: "http://localhost:15672",
  readOnly: false,
  typedConfirmation: false,
};
const prod: ConnectionSummary = {
  id: "p2",
  name: "prod-eu",
  color: "#D6453D",
  environment: "production",
  summary: "https://***@rabbit.example:15671",
  readOnly: true,
  typedConfirmation: true,
};

function renderWelcome(props: Partial<WelcomeContentProps> = {}) {
  const handlers = {
    onNewConnection: vi.fn(),
    onImport: vi.fn(),
    onAllClusters: vi.fn(),
    onSearch: vi.fn(),
    onConnect: vi.fn(),
  };
  render(
    <WelcomeContent
      profiles={[]}
      profilesLoaded={true}
      connecting={{}}
      connectErrors={{}}
      narrow={false}
      {...handlers}
      {...props}
    />,
  );
  return handlers;
}

const start = () => within(screen.getByRole("region", { name: "Start" }));
const connect = () => within(screen.getByRole("region", { name: "Connect" }));

describe("WelcomeScreen", () => {
  it("shows the product, its version and the three notes", () => {
    renderWelcome();
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Velmora");
    expect(screen.getByText("Version 0.1.0 · one console for every RabbitMQ cluster")).toBeInTheDocument();
    for (const note of ["Passwords live in the system keychain", "Many clusters side by side", "Production asks before anything destructive"])
      expect(screen.getByText(note)).toBeInTheDocument();
  });

  it("invites the first connection when the loaded list is empty, and offers nothing that needs one", () => {
    renderWelcome();
    expect(start().getAllByRole("button").map((button) => button.textContent)).toEqual([
      "Add your first connectionCtrl N",
      "Import connections…",
    ]);
    expect(connect().getByText("No saved connections yet. Add one with its management API URL (port 15672, or 15671 over TLS).")).toBeInTheDocument();
  });

  it("says New connection and lists nothing while the list hasn't loaded", () => {
    renderWelcome({ profilesLoaded: false });
    expect(start().getByRole("button", { name: /^New connection/ })).toBeInTheDocument();
    expect(connect().queryByRole("button")).toBeNull();
    expect(screen.queryByText(/No saved connections yet/)).toBeNull();
  });

  it("offers all clusters and search once profiles exist, and lists them in order", async () => {
    const handlers = renderWelcome({ profiles: [local, prod] });
    expect(start().getAllByRole("button").map((button) => button.textContent)).toEqual([
      "New connectionCtrl N",
      "Import connections…",
      "All clusters",
      "Search everythingCtrl K",
    ]);
    const rows = connect().getAllByRole("button");
    expect(rows.map((row) => row.textContent)).toEqual([
      "LOlocalDevelopment · http://localhost:15672",
      "PEprod-euProduction · https://***@rabbit.example:15671",
    ]);

    const user = userEvent.setup();
    await user.click(start().getByRole("button", { name: /^New connection/ }));
    await user.click(start().getByRole("button", { name: "Import connections…" }));
    await user.click(start().getByRole("button", { name: "All clusters" }));
    await user.click(start().getByRole("button", { name: /^Search everything/ }));
    await user.click(rows[1]);
    expect(handlers.onNewConnection).toHaveBeenCalledOnce();
    expect(handlers.onImport).toHaveBeenCalledOnce();
    expect(handlers.onAllClusters).toHaveBeenCalledOnce();
    expect(handlers.onSearch).toHaveBeenCalledOnce();
    expect(handlers.onConnect).toHaveBeenCalledExactlyOnceWith("p2");
  });

  it("shows a connect under way and the last connect error", async () => {
    const error = "Unauthorized: the user name or password is wrong, or the user may not use the management API";
    const handlers = renderWelcome({ profiles: [local, prod], connecting: { p1: true }, connectErrors: { p2: error } });
    const [connecting, failed] = connect().getAllByRole("button");
    expect(connecting).toBeDisabled();
    expect(within(connecting).getByLabelText("Connecting")).toBeInTheDocument();
    expect(within(failed).getByText(error)).toHaveAttribute("title", error);
    expect(failed).not.toHaveTextContent("Production");

    await userEvent.setup().click(connecting);
    expect(handlers.onConnect).not.toHaveBeenCalled();
  });
});
