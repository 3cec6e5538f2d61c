// One icon per tab kind, and per admin section for admin tabs.
import {
  ArrowLeftRight,
  Boxes,
  Braces,
  Cable,
  Flag,
  Gauge,
  Globe,
  Inbox,
  LayoutDashboard,
  Layers,
  Link,
  List,
  Network,
  ScrollText,
  Server,
  Settings,
  Shovel,
  Shuffle,
  Users,
  Waypoints,
  type LucideIcon,
} from "lucide-react";
import type { Tab, TabKind } from "./tab";

const kindIcons: Record<TabKind, LucideIcon> = {
  global: Globe,
  overview: LayoutDashboard,
  topology: Network,
  nodes: Server,
  connections: Cable,
  channels: Waypoints,
  queues: List,
  streams: Layers,
  exchanges: ArrowLeftRight,
  queue: Inbox,
  exchange: Shuffle,
  admin: Settings,
};

const sectionIcons: Record<string, LucideIcon> = {
  users: Users,
  vhosts: Boxes,
  policies: ScrollText,
  limits: Gauge,
  flags: Flag,
  federation: Link,
  shovels: Shovel,
  definitions: Braces,
};

export function tabIcon(tab: Pick<Tab, "kind" | "section">): LucideIcon {
  if (tab.kind === "admin" && tab.section !== null) return sectionIcons[tab.section] ?? kindIcons.admin;
  return kindIcons[tab.kind];
}
