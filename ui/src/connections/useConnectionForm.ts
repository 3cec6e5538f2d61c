import { useCallback, useEffect, useState } from "react";
import { useConnectionsStore } from "../data/connectionsStore";
import type { ConnectionProfile } from "../data/profiles";
import type { FormSectionId } from "./formSections";
import { initialFormInput } from "./formStart";
import type { ProfileFormInput } from "./profileDefaults";

export type UpdateInput = <K extends keyof ProfileFormInput>(key: K, value: ProfileFormInput[K]) => void;

/**
 * The connection form's state: the input being edited, the shown section, and the test and save
 * actions, which go through the connections store. The store's test result, busy flag and error are
 * shared with the rest of the interface, so they are cleared when the form opens.
 */
export function useConnectionForm(
  editing: ConnectionProfile | undefined,
  copyOf: ConnectionProfile | undefined,
  onSaved: () => void,
) {
  const [input, setInput] = useState(() => initialFormInput(editing, copyOf));
  const [section, setSection] = useState<FormSectionId>("general");
  // Drawn once, so the automatic colour shown now is the one the saved profile gets.
  const [newId] = useState(() => crypto.randomUUID());
  const [testing, setTesting] = useState(false);
  const lastTestResult = useConnectionsStore((state) => state.lastTestResult);
  const loading = useConnectionsStore((state) => state.loading);
  const error = useConnectionsStore((state) => state.error);

  useEffect(() => {
    useConnectionsStore.setState({ lastTestResult: null, error: null });
  }, []);

  const id = editing?.id ?? newId;

  const update: UpdateInput = useCallback((key, value) => {
    setInput((previous) => ({ ...previous, [key]: value }));
  }, []);

  const test = async () => {
    setTesting(true);
    try {
      await useConnectionsStore.getState().testConnection(input);
    } finally {
      setTesting(false);
    }
  };

  const save = async (connectAfter: boolean) => {
    const connections = useConnectionsStore.getState();
    try {
      await connections.saveProfile({ ...input, id });
    } catch {
      // The store keeps the error text, which the form shows; the dialog stays open for a retry.
      return;
    }
    if (connectAfter) void useConnectionsStore.getState().connect(id);
    onSaved();
  };

  return { id, input, update, section, setSection, testing, test, save, lastTestResult, loading, error };
}

export type ConnectionFormState = ReturnType<typeof useConnectionForm>;
