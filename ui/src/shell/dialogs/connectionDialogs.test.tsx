import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { connectionDialogLoaders, registerConnectionDialogs } from "./connectionDialogs";

describe("connectionDialogLoaders", () => {
  it("loads nothing until the feature registers its dialogs, then loads what it registered", async () => {
    const { default: Before } = await connectionDialogLoaders.importExport!();
    const { container } = render(<Before onClose={() => {}} />);
    expect(container).toBeEmptyDOMElement();

    const Dialog = () => null;
    registerConnectionDialogs({ importExport: async () => ({ default: Dialog }) });
    expect((await connectionDialogLoaders.importExport!()).default).toBe(Dialog);
  });
});
