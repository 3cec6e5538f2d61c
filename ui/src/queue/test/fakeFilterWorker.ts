// A filter worker for tests: it answers with the real matching when told to, or never.
import { matchSubjects, type RegexMatchAnswer, type RegexMatchRequest } from "../regexMatching";
import type { FilterWorker } from "../filterRunner";

export interface FakeFilterWorker extends FilterWorker {
  requests: RegexMatchRequest[];
  terminated: boolean;
  /** Answers the last request as the real worker would. */
  answer: () => void;
  fail: () => void;
}

export function fakeFilterWorkers() {
  const made: FakeFilterWorker[] = [];
  const createWorker = () => {
    const worker: FakeFilterWorker = {
      requests: [],
      terminated: false,
      onmessage: null,
      onerror: null,
      postMessage(message) {
        worker.requests.push(message);
      },
      terminate() {
        worker.terminated = true;
      },
      answer() {
        const data: RegexMatchAnswer = matchSubjects(worker.requests[worker.requests.length - 1]);
        worker.onmessage?.({ data } as MessageEvent<RegexMatchAnswer>);
      },
      fail() {
        worker.onerror?.({} as ErrorEvent);
      },
    };
    made.push(worker);
    return worker;
  };
  return { made, createWorker };
}
