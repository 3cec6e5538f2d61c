// Answers of the commands that export, preview and import a connections file.

export interface ExportConnectionsResult {
  exported: number;
}

/** One entry of a connections file before import; `index` is what the import takes back. */
export interface ImportPreviewEntry {
  index: number;
  /** Empty for an entry that can't be read. */
  name: string;
  address: string;
  warning: string | null;
  /** Why the entry can't be read, or null. */
  error: string | null;
  /** A saved profile has exactly this name. */
  exists: boolean;
}

export interface ImportConnectionsResult {
  imported: number;
  errors: string[];
  warnings: string[];
}
