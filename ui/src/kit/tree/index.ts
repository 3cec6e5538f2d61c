// The typed tree that shows any JSON value.
export { TypedTree, type TypedTreeProps } from "./TypedTree";
export { typeTag } from "./typedTree";
