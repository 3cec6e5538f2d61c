// The filter worker: runs the regular expressions of a message filter away from the page's thread,
// so a pattern that backtracks for ever can be stopped by ending the worker.
import { matchSubjects, type RegexMatchRequest } from "./regexMatching";

interface WorkerScope {
  onmessage: ((event: MessageEvent<RegexMatchRequest>) => void) | null;
  postMessage: (message: unknown, transfer: Transferable[]) => void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => {
  const answer = matchSubjects(event.data);
  scope.postMessage(answer, [answer.verdicts.buffer]);
};
