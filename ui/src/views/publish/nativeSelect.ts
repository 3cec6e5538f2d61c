import { cn } from "../../kit/cn";
import { fieldLook } from "../../kit/fieldLook";

/** The look of a native select beside the kit's fields: choices whose values may be empty, which the kit's select can't hold. */
export const nativeSelectLook = cn("h-7 min-w-0 px-1.5 text-sm", fieldLook);
