import { Faint } from "../shared/cells";
import { byteRate } from "./clientRows";

/** A byte rate, or a faint 0 without traffic. */
export function ByteRateCell({ rate }: { rate: number | undefined }) {
  const text = byteRate(rate);
  return text === null ? <Faint>0</Faint> : <>{text}</>;
}
