import { SegmentedControl } from "../../kit/SegmentedControl";
import { queueTypes } from "./vhostRows";

const options = queueTypes.map((type) => ({ value: type as string, label: type }));

/** The default queue type of a vhost: classic, quorum or stream. */
export function QueueTypeChoice({ value, onChange }: { value: string; onChange: (type: string) => void }) {
  return <SegmentedControl aria-label="Default queue type" value={value} onChange={onChange} options={options} />;
}
