export interface FuzzPropertyOutcome {
  name: string;
  runs: number;
  failure: string | null;
}

export interface HungCase {
  property: number;
  index: number;
  /** A failure was being shrunk when the case hung. */
  shrinking: boolean;
  ms: number;
  input: string;
}

export function runFuzz(options: {
  seed: number;
  millisecondsEach: number;
  caseLimitMs: number;
  path?: string;
}): Promise<{ outcomes: FuzzPropertyOutcome[]; hung?: undefined } | { hung: HungCase; outcomes?: undefined }>;
