// The inspectors of the Federation section: an upstream with its links, a link, an upstream set.
import { Pencil, Trash2 } from "lucide-react";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { shortNodeName } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { MissingValue } from "../../kit/ToneLabel";
import { TypedTree } from "../../kit/tree";
import { readOnlyProps } from "../shared/readOnlyProps";
import { maskUriPassword, maskUris } from "../shared/uriMask";
import { linkErrorText, LinkStatus } from "./federationColumns";
import { linkKey, linkObject, type FederationLink, type FederationParameter } from "./federationRows";

const orMissing = (text: string | undefined) => (text === undefined ? <MissingValue /> : text);

export function UpstreamInspector({
  cid,
  upstream,
  links,
  onEdit,
  onDelete,
}: {
  cid: string;
  upstream: FederationParameter;
  links: readonly FederationLink[];
  onEdit: () => void;
  onDelete: () => void;
}) {
  const readOnly = readOnlyProps(cid);
  return (
    <Inspector
      label="Upstream"
      title={upstream.name}
      subtitle="Federation upstream"
      actions={
        <>
          <Button variant="ghost" size="sm" title="Edit upstream" {...readOnly} onClick={onEdit}>
            <Pencil aria-hidden="true" />
            Edit
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label="Delete upstream" title="Delete upstream" {...readOnly} onClick={onDelete}>
            <Trash2 aria-hidden="true" />
          </Button>
        </>
      }
    >
      <div className="px-3 py-2">
        <FactList rows={[{ label: "Vhost", value: upstream.vhost }]} />
      </div>
      <SectionBar>Definition</SectionBar>
      <TypedTree value={maskUris(upstream.value)} open={3} className="py-1" />
      <SectionBar>{`Links · ${links.length}`}</SectionBar>
      <ul aria-label="Links" className="flex flex-col gap-1 px-3 py-2 text-sm">
        {links.map((link) => (
          <li key={linkKey(link)} className="flex flex-col">
            <span className="flex items-center gap-2">
              <LinkStatus status={link.status} />
              <span className="truncate font-mono text-xs">{linkObject(link) ?? ""}</span>
            </span>
            {link.error ? (
              <span className="truncate text-xs text-danger" title={linkErrorText(link.error)}>
                {linkErrorText(link.error)}
              </span>
            ) : null}
          </li>
        ))}
      </ul>
    </Inspector>
  );
}

export function LinkInspector({ link }: { link: FederationLink }) {
  return (
    <Inspector label="Link" title={linkObject(link) ?? link.upstream ?? ""} subtitle={`${link.type ?? ""} link via ${link.upstream ?? ""}`}>
      <div className="px-3 py-2">
        <FactList
          rows={[
            { label: "status", value: <LinkStatus status={link.status} /> },
            { label: "vhost", value: link.vhost },
            { label: "upstream", value: orMissing(link.upstream) },
            { label: "node", value: link.node ? shortNodeName(link.node) : <MissingValue /> },
            { label: "uri", value: orMissing(link.uri === undefined ? undefined : maskUriPassword(link.uri)) },
            { label: "upstream object", value: orMissing(link.upstream_exchange ?? link.upstream_queue) },
            { label: "since", value: orMissing(link.timestamp) },
          ]}
        />
      </div>
      {link.error ? (
        <>
          <SectionBar>Error</SectionBar>
          <p className="px-3 py-2 text-sm break-words text-danger">{linkErrorText(link.error)}</p>
        </>
      ) : null}
    </Inspector>
  );
}

export function UpstreamSetInspector({ cid, set, onDelete }: { cid: string; set: FederationParameter; onDelete: () => void }) {
  return (
    <Inspector
      label="Upstream set"
      title={set.name}
      subtitle="Federation upstream set"
      actions={
        <Button variant="ghost" size="sm" title="Delete upstream set" {...readOnlyProps(cid)} onClick={onDelete}>
          Delete
        </Button>
      }
    >
      <div className="px-3 py-2">
        <FactList rows={[{ label: "Vhost", value: set.vhost }]} />
      </div>
      <SectionBar>Definition</SectionBar>
      <TypedTree value={maskUris(set.value)} open={3} className="py-1" />
    </Inspector>
  );
}
