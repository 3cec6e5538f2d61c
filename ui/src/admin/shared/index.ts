// What every administration section and dialog builds on: the layout and form parts, the editors of
// tags and limits, and the helpers that read the broker's values and make changes.
export { knownUserTags, readOnlyTitle } from "./constants";
export { AdminSectionLayout } from "./AdminSectionLayout";
export { FormField, FormRow } from "./FormField";
export { TagEditor } from "./TagEditor";
export { LimitEditor, useLimitText } from "./LimitEditor";
export { PluginMissing } from "./PluginMissing";
export { readOnlyProps, type ReadOnlyProps } from "./readOnlyProps";
export { adminErrorText, applyAdminChange, runAdminChange, type ChangeOutcome } from "./runAdminChange";
export { sortedNames, useVhostNames } from "./useVhostNames";
export { isNotFoundError, matchesFilter, parseTags, plainBrokerText, shovelStateTone, splitUriLines, uriList } from "./text";
export { maskUriPassword, maskUriPasswordsIn, maskUris } from "./uriMask";
export { limitFieldText, parseLimit, settableLimit } from "./limitText";
export { addTypedTag, tagChips, tagsDiffer, toggleTag } from "./tagList";
export { objectExists } from "./objectExists";
export { NameSelect } from "./NameSelect";
export { LiveContent } from "./LiveContent";
export { useSessionUser } from "./useSessionUser";
export { TagCodes } from "./TagCodes";
export { compiles, definitionText, findPolicyKey, parsePolicyValue, policyKeys, policyMatches, policyValueText, type PolicyKey } from "./policyKeys";
