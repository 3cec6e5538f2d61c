// A vhost the broker has just created starts on its nodes a moment later. Definitions posted into it
// before then are refused with a bare "noproc", so a copy that creates the vhost waits for it to run.

/** Whether the broker's answer for a vhost says it runs on every node it names. */
export function vhostRunning(info: unknown): boolean {
  if (typeof info !== "object" || info === null) return false;
  const states = (info as { cluster_state?: unknown }).cluster_state;
  // Brokers that don't say where a vhost runs start it before they answer its creation.
  if (states === undefined) return true;
  if (typeof states !== "object" || states === null) return false;
  const values = Object.values(states);
  return values.length > 0 && values.every((state) => state === "running");
}

export interface VhostStartWait {
  /** Reads of the vhost before giving up. */
  attempts: number;
  /** Waits between two reads. */
  pause: () => Promise<void>;
}

/** 15 s at most, reading every 200 ms. */
export const vhostStartWait: VhostStartWait = {
  attempts: 75,
  pause: () => new Promise((resolve) => setTimeout(resolve, 200)),
};

/** Reads the vhost (`read`) until it runs; a failed read fails the wait, and so does running out of reads. */
export async function untilVhostRuns(vhost: string, read: () => Promise<unknown>, wait: VhostStartWait = vhostStartWait): Promise<void> {
  for (let attempt = 1; ; ++attempt) {
    if (vhostRunning(await read())) return;
    if (attempt >= wait.attempts) throw new Error(`The vhost ${vhost} was created but hasn't started on every node, so nothing was copied into it.`);
    await wait.pause();
  }
}
