// The inspector of one connection: its facts, its channels and the properties its client sent.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { formatAgo } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { CountCell, RateCell } from "../../kit/list";
import { SectionBar } from "../../kit/SectionBar";
import { DataTable, type Column } from "../../kit/table";
import { TypedTree } from "../../kit/tree";
import { Faint, InspectorSection, OrMissing } from "../shared/cells";
import { clientLibrary, clientName, clientPlatform, isBlocked, type ChannelRow, type ConnectionRow } from "./clientRows";
import { ByteRateCell } from "./ByteRateCell";

const channelColumns =
  "name,number,prefetch_count,messages_unacknowledged,consumer_count,confirm,state,message_stats.publish_details.rate,message_stats.deliver_get_details.rate";

const channelTable: Column<ChannelRow>[] = [
  { id: "number", header: "#", width: 44, cell: (row) => row.number },
  { id: "prefetch", header: "prefetch", align: "right", cell: (row) => (row.prefetch_count ? row.prefetch_count : <Faint>0</Faint>) },
  { id: "unacked", header: "unacked", align: "right", cell: (row) => <CountCell n={row.messages_unacknowledged} /> },
  { id: "publish", header: "publish", align: "right", cell: (row) => <RateCell rate={row.message_stats?.publish_details?.rate} /> },
  { id: "deliver", header: "deliver", align: "right", cell: (row) => <RateCell rate={row.message_stats?.deliver_get_details?.rate} /> },
];

export function ConnectionInspector({
  connectionId,
  connection,
  readOnly,
  shown,
  onClose,
}: {
  connectionId: string;
  connection: ConnectionRow;
  readOnly: boolean;
  shown: boolean;
  onClose: () => void;
}) {
  const path = withQuery(apiPaths.connectionChannels(connection.name), { columns: channelColumns });
  const channels = useLive<ChannelRow[]>(`${connectionId}:connections:channels:${connection.name}`, () => brokerApi(connectionId).get(path), {
    enabled: shown,
  });
  const channelRows = Array.isArray(channels.data) ? channels.data : null;
  const properties = connection.client_properties ?? {};
  return (
    <Inspector
      label="Connection"
      title={clientName(connection)}
      subtitle={connection.name}
      actions={
        readOnly ? null : (
          <Button variant="destructive" size="sm" onClick={onClose}>
            Close
          </Button>
        )
      }
    >
      {isBlocked(connection) ? <Banner tone="warn">Blocked by a resource alarm; it resumes when the alarm clears.</Banner> : null}
      <InspectorSection>
        <FactList
          rows={[
            { label: "client", value: <OrMissing value={clientLibrary(properties)} /> },
            { label: "platform", value: <OrMissing value={clientPlatform(properties)} /> },
            { label: "user", value: <OrMissing value={connection.user} /> },
            { label: "vhost", value: <OrMissing value={connection.vhost} /> },
            { label: "node", value: <OrMissing value={connection.node} /> },
            { label: "protocol", value: <OrMissing value={connection.protocol} /> },
            { label: "tls", value: connection.ssl ? "yes" : "no" },
            { label: "auth", value: <OrMissing value={connection.auth_mechanism} /> },
            { label: "heartbeat", value: <OrMissing value={typeof connection.timeout === "number" ? `${connection.timeout} s` : null} /> },
            { label: "frame max", value: <OrMissing value={connection.frame_max} /> },
            { label: "connected", value: formatAgo(connection.connected_at) },
            { label: "recv", value: <ByteRateCell rate={connection.recv_oct_details?.rate} /> },
            { label: "send", value: <ByteRateCell rate={connection.send_oct_details?.rate} /> },
          ]}
        />
      </InspectorSection>
      <SectionBar count={channelRows?.length ?? connection.channels ?? 0}>Channels</SectionBar>
      <DataTable
        aria-label="Channels of the connection"
        rows={channelRows ?? []}
        columns={channelTable}
        rowKey={(row) => row.name}
        rowNumbers={false}
        empty={channels.error ?? "No channels."}
      />
      <SectionBar>Client properties</SectionBar>
      <InspectorSection>
        <TypedTree value={properties} open={1} />
      </InspectorSection>
    </Inspector>
  );
}
