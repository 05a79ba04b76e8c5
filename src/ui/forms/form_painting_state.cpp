// What the painting part keeps, as the parts below it read and mark it: the background
// cache, the composite, the pending present and whether a paint is due. The caption, the
// background and the composer work on these without reaching the painting's operations.

#include "ui/forms/form_painting.h"

const MemoryDc& FormPainting::BackgroundCache() const { return state_.backgroundCache; }
const MemoryDc& FormPainting::Composite() const { return state_.composite; }
MemoryDc& FormPainting::MutableComposite() { return state_.composite; }
void FormPainting::DropPendingPresent() { state_.pendingPresent.clear(); }
void FormPainting::MarkPaintPending() { state_.paintPending = true; }
