#include "ui/forms/form_composition.h"

#include "ui/core/component_registry.h"
#include "ui/forms/form_presenter.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

MemoryDc ComposeWindowImage(HWND, const ComposeOptions&) { return {}; }

void SkinForm::Refresh(std::optional<bool>) { Redraw(true, true); }

void SkinForm::RepaintFromCache(HWND) {}

void SkinForm::OnPaint(HWND, HDC) {}

void SkinForm::CopyDCToComposite(HDC) {}

void SkinForm::SetLayeredMode(bool) {}

bool SkinForm::SetLayered(HWND, std::optional<bool>, bool) { return pictures.layeredStyleFlag; }

void SkinForm::UpdateLayeredFromCache(const RECT&) {}

int SkinForm::ModifyWindowLong(HWND, int, LONG_PTR, LONG_PTR, UINT) { return 0; }

int SkinForm::IsCompositePixelEmpty(int, int) { return 0; }

int SkinForm::GetCompositePixelColor(int, int) { return -1; }

ByteSet SkinForm::SnapshotToImage(const std::string&, std::optional<int>, std::optional<int>) { return {}; }
