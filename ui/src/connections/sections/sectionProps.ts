import type { ConnectionProfile } from "../../data/profiles";
import type { ProfileFormInput } from "../profileDefaults";
import type { UpdateInput } from "../useConnectionForm";

/** What every section of the connection form is given. */
export interface SectionProps {
  input: ProfileFormInput;
  update: UpdateInput;
  /** The saved profile being edited: its secret flags choose the secret fields' placeholders. */
  editing?: ConnectionProfile;
  /** The id the profile is saved under, which picks the automatic colour. */
  formId: string;
}
