// The module of each administration section, loaded the first time a tab shows it.
import type { ComponentType } from "react";
import type { Tab } from "../shell/tabs/tab";

/** What every section receives. */
export interface AdminSectionProps {
  /** The connection id. */
  cid: string;
  /** Its `focus` names the object to select. */
  tab: Tab;
  /** On screen; a section that isn't fetches nothing. */
  shown: boolean;
}

export type AdminSectionLoader = () => Promise<{ default: ComponentType<AdminSectionProps> }>;

/** By section id; the order the sections are listed in is that of `adminSections`. */
export const adminSectionLoaders: Readonly<Record<string, AdminSectionLoader>> = {
  users: () => import("./users/UsersSection"),
  vhosts: () => import("./vhosts/VhostsSection"),
  policies: () => import("./policies/PoliciesSection"),
  limits: () => import("./limits/LimitsSection"),
  flags: () => import("./flags/FlagsSection"),
  federation: () => import("./federation/FederationSection"),
  shovels: () => import("./shovels/ShovelsSection"),
  definitions: () => import("./definitions/DefinitionsSection"),
};

/** The section a tab shows: its own, else Users. */
export function sectionOf(tab: Pick<Tab, "section">): string {
  return tab.section ?? "users";
}
