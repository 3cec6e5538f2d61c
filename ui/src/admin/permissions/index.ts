// The permission editors the Users and Virtual hosts sections share.
export { PermissionsEditor } from "./PermissionsEditor";
export { TopicPermissionsEditor } from "./TopicPermissionsEditor";
