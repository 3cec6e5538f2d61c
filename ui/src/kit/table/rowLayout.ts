// How the table lays its rows out. Every row (the header's too) is a grid of its own on the same
// column tracks, rather than a row of one table: a table lays out and repaints all its rows whenever a
// row comes or goes, which a scrolling window of rows makes happen on every frame, while a grid row
// next to others that keep their place costs only itself.

/** The custom property on the table that holds the column tracks (see `columnTracks`). */
export const columnTracksProperty = "--data-table-columns";

/** The custom property on the table that holds the least width of a row, when there is one (see `rowMinWidth`). */
export const rowMinWidthProperty = "--data-table-row-min-width";

/** The classes of every row: a grid on the table's column tracks. */
export const rowLayout = "grid grid-cols-(--data-table-columns) min-w-(--data-table-row-min-width)";
