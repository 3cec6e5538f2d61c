// The frame of every object dialog and of the confirmation dialog.
import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "./dialogKit";

export interface DialogFrameProps {
  title: ReactNode;
  danger?: boolean;
  /** Called by every way of closing: Escape, a click outside, the close button. */
  onClose: () => void;
  children?: ReactNode;
  /** A strip under the header. */
  subheader?: ReactNode;
  footer?: ReactNode;
  /** The largest width in pixels. */
  width?: number;
  bodyClassName?: string;
}

/** Open for as long as it is mounted: the owner unmounts it once `onClose` has run. */
export function DialogFrame({ title, danger = false, onClose, children, subheader, footer, width = 448, bodyClassName }: DialogFrameProps) {
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
    >
      {/* No description: the body says it all, so the content is not described by one. */}
      <DialogContent aria-describedby={undefined} style={{ maxWidth: `min(${width}px, calc(100vw - 32px))` }}>
        <DialogHeader>
          {danger && <TriangleAlert aria-hidden className="size-4 shrink-0 text-danger" />}
          <DialogTitle>{title}</DialogTitle>
        </DialogHeader>
        {subheader && <div className="shrink-0 border-b border-line">{subheader}</div>}
        <DialogBody className={bodyClassName}>{children}</DialogBody>
        {footer && <DialogFooter>{footer}</DialogFooter>}
      </DialogContent>
    </Dialog>
  );
}
