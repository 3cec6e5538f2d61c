// Native file and message dialogs.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  /** Without the dot; "*" matches every file. */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export type MessageKind = "info" | "warning" | "error";
export type MessageButtons = "Ok" | "OkCancel" | "YesNo" | "YesNoCancel";
export type MessageAnswer = "Ok" | "Cancel" | "Yes" | "No";

export interface MessageDialogOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
}

/** The chosen path (several when `multiple`), or null when the user cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { ...options });
}

/** The chosen path, or null when the user cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { ...options });
}

/** Shows a message and resolves with the button pressed (closing it counts as Cancel, or No). */
export function message(text: string, options: MessageDialogOptions = {}): Promise<MessageAnswer> {
  return invoke<MessageAnswer>("plugin:dialog|message", { message: text, ...options });
}
