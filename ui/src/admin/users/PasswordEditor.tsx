import { useId, useState } from "react";
import { Button } from "../../kit/Button";
import { Input } from "../../kit/Input";
import { SectionBar } from "../../kit/SectionBar";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { readOnlyTitle } from "../shared/constants";
import { FormField } from "../shared/FormField";
import { runAdminChange } from "../shared/runAdminChange";
import { passwordStateText, type UserRow } from "./userRows";
import { ownPasswordQuestion, removePasswordQuestion, updateUser } from "./userWrites";

/** Sets, changes or removes a user's password. The typed text leaves the fields once it is saved. */
export function PasswordEditor({ cid, row, sessionUser, readOnly }: { cid: string; row: UserRow; sessionUser: string | null; readOnly: boolean }) {
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const id = useId();
  const readOnlyTip = readOnly ? readOnlyTitle : undefined;
  const mismatch = confirmation !== "" && confirmation !== password;
  const ready = password !== "" && password === confirmation;

  const change = async () => {
    const question = ownPasswordQuestion(row.name, sessionUser);
    if (question && !(await confirmDestructive(cid, question))) return;
    if (await runAdminChange(cid, () => updateUser(cid, row, { password }), "Password changed")) {
      setPassword("");
      setConfirmation("");
    }
  };
  const remove = async () => {
    if (!(await confirmDestructive(cid, removePasswordQuestion(row.name, sessionUser)))) return;
    await runAdminChange(cid, () => updateUser(cid, row, { removePassword: true }), "Password removed");
  };

  return (
    <section aria-label="Password">
      <SectionBar>Password</SectionBar>
      <div className="flex flex-col gap-2 px-3 py-2">
        <p className="text-sm text-fg-2">{passwordStateText(row)}</p>
        <FormField label="New password" htmlFor={`${id}-new`}>
          <Input
            id={`${id}-new`}
            type="password"
            autoComplete="new-password"
            value={password}
            disabled={readOnly}
            title={readOnlyTip}
            onChange={(event) => setPassword(event.target.value)}
          />
        </FormField>
        <FormField label="Confirm password" htmlFor={`${id}-confirm`}>
          <Input
            id={`${id}-confirm`}
            type="password"
            autoComplete="new-password"
            value={confirmation}
            aria-invalid={mismatch || undefined}
            disabled={readOnly}
            title={readOnlyTip}
            onChange={(event) => setConfirmation(event.target.value)}
          />
        </FormField>
        <div className="flex items-center gap-2">
          <Button variant="primary" size="sm" disabled={readOnly || !ready} title={readOnlyTip} onClick={() => void change()}>
            {row.hasPassword ? "Change password" : "Set password"}
          </Button>
          {row.hasPassword ? (
            <Button variant="ghost" size="sm" disabled={readOnly} title={readOnlyTip} onClick={() => void remove()}>
              Remove password
            </Button>
          ) : null}
        </div>
      </div>
    </section>
  );
}
