/** Whether a GET of an object succeeds; any refusal counts as the object not being there. */
export async function objectExists(get: () => Promise<unknown>): Promise<boolean> {
  try {
    await get();
    return true;
  } catch {
    return false;
  }
}
