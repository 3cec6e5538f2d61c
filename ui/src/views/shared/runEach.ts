// Acting on several objects the user chose: one request at a time, each failure reported on its own,
// the others still done. Plain logic, no React.
import { errorText } from "../../data/errorText";

/** Runs `act` for each item in turn; `failed` hears each failure's text. Answers how many succeeded. */
export async function runEach<T>(items: readonly T[], act: (item: T) => Promise<unknown>, failed: (item: T, error: string) => void): Promise<number> {
  let succeeded = 0;
  for (const item of items) {
    try {
      await act(item);
      succeeded += 1;
    } catch (error) {
      failed(item, errorText(error));
    }
  }
  return succeeded;
}
