#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/drawing/gdip_owners.h"

// A format of our own from GDI+'s generic typographic one, which the whole process shares and
// so is never set on itself; empty when GDI+ refuses.
OwnedGdipStringFormat NewTypographicFormat();

// The typographic format on one unwrapped line that starts at the left and ends in an ellipsis
// where it is cut; empty when GDI+ refuses.
OwnedGdipStringFormat NewOneLineFormat(Gdiplus::StringAlignment lineAlignment);
