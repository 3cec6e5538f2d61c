// The pieces the broker list views share: the count strip and pager above a list, the number
// cells inside it, the filter toggles and copying names.
export { CountCell, RateCell } from "./cells";
export { copyText } from "./copyText";
export { ListCount } from "./ListCount";
export { Pager } from "./Pager";
export { ToggleButton } from "./ToggleButton";
