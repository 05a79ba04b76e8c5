// The form's own operations as plain routines: each number reaches the part that does it.

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"

namespace {

HWND WindowAt(const EventArgs& args, std::size_t index) { return reinterpret_cast<HWND>(args[index]); }
UINT MessageAt(const EventArgs& args, std::size_t index) { return static_cast<UINT>(args[index]); }
int IntAt(const EventArgs& args, std::size_t index) { return static_cast<int>(args[index]); }
// An optional argument is given when the thunk passes that many arguments.
std::optional<int> GivenIntAt(const EventArgs& args, std::size_t index) {
  if (index >= args.Count()) return std::nullopt;
  return IntAt(args, index);
}

}  // namespace

// The own operations built so far, by their number in the class's order. Missing are those
// still to come (3, creation from its settings) and those whose arguments are no 32-bit
// values (routines, texts, image bytes, records, canvases).
const SkinForm::OwnOperationRow SkinForm::kOwnOperations[] = {
    {1, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.captionButtons_.OnCaptionButtonClick(WindowAt(a, 0), IntAt(a, 1), IntAt(a, 2));
     }},
    {2, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.painting_.OnShowWindow(WindowAt(a, 0), a[1] != 0, a[2]), 0; }},
    {4, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.RunMessageLoop(), 0; }},
    {5, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.OnCreate(WindowAt(a, 0)), 0; }},
    // The take-overs: the window, then the owner (or the parent a popup moves into); the
    // settings passed by reference (pictures, style painter) come only through the methods.
    {6, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       TakeOverOptions options;
       options.owner = WindowAt(a, 1);
       return reinterpret_cast<intptr_t>(f.TakeOverWindow(WindowAt(a, 0), options));
     }},
    {7, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       EmbedOptions options;
       options.parent = WindowAt(a, 1);
       return reinterpret_cast<intptr_t>(f.TakeOverChildWindow(WindowAt(a, 0), options));
     }},
    {8, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.input_.HitTestComponents(IntAt(a, 0), IntAt(a, 1)); }},
    {9, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.input_.IsComponentTransparentAtCursor(IntAt(a, 0)); }},
    {10, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.Redraw(a[0] != 0, a[1] != 0), 0; }},
    {12, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.caption_.LayoutCaptionText(), 0; }},
    {13, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.caption_.DrawCaptionText(a[0] != 0), 0; }},
    {15, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.painting_.CopyDCToComposite(reinterpret_cast<HDC>(a[0])), 0;
     }},
    {16, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.PlayShowAnimation(a.Count() > 0 ? std::optional<int>(IntAt(a, 0)) : std::nullopt), 0;
     }},
    {17, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.Refresh(a.Count() > 0 ? std::optional<bool>(a[0] != 0) : std::nullopt), 0;
     }},
    {18, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.frame_.HitTestBorder(WindowAt(a, 0), a[1]); }},
    {21, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.frame_.OnBorderMouseDown(WindowAt(a, 0), a[1]), 0; }},
    {22, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.frame_.OnBorderMouseMove(WindowAt(a, 0), a[1]), 0; }},
    {23, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.OnNcDestroy(WindowAt(a, 0)), 0; }},
    {24, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.RouteMouseMove(WindowAt(a, 0), a[1], static_cast<WPARAM>(a[2])), 0;
     }},
    {25, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.ForwardMouseMessage(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {26, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnLeftButtonDown(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {27, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnLeftButtonUp(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {28, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.input_.ApplyPendingFocus(), 0; }},
    {31, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnLeftDoubleClick(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {32, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnRightButtonDown(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {33, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnRightButtonUp(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {34, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnRightDoubleClick(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {35, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.placement_.OnSize(WindowAt(a, 0), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {36, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.placement_.OnMove(WindowAt(a, 0), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {45, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.SetBackgroundImageMode(GivenIntAt(a, 0), a[1] != 0), 0;
     }},
    {48, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.SetLayeredMode(a[0] != 0), 0; }},
    {49, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.CloseAndRelease(), 0; }},
    {50, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnMouseHover(WindowAt(a, 0)), 0;
     }},
    {51, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.OnMouseLeave(WindowAt(a, 0)), 0;
     }},
    {52, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnClose(WindowAt(a, 0));
     }},
    {53, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Close(), 0; }},
    {54, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Maximize(), 0; }},
    {55, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Minimize(); }},
    {56, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Restore(), 0; }},
    {57, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.IsMaximized() ? 1 : 0; }},
    {58, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.IsMinimized() ? 1 : 0; }},
    {59, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.painting_.ExcludeComponentsFromClip(reinterpret_cast<HDC>(a[0]));
     }},
    {60, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.painting_.IntersectClipWithComponents(reinterpret_cast<HDC>(a[0]));
     }},
    {61, [](SkinForm& f, const EventArgs&) -> intptr_t {
       return reinterpret_cast<intptr_t>(f.GetBackgroundCacheDC());
     }},
    {63, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.SetFocusedComponent(IntAt(a, 0)); }},
    {64, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.GetFocusedComponent(); }},
    {65, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.IsComponentFocused(IntAt(a, 0)); }},
    {66, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.FocusNextComponent(), 0; }},
    {67, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.background_.StartBackgroundCrossFade(IntAt(a, 0)), 0; }},
    {68, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.background_.StepBackgroundCrossFade(IntAt(a, 0)), 0; }},
    {69, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.painting_.RepaintFromCache(WindowAt(a, 0)), 0; }},
    {70, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.painting_.OnPaint(WindowAt(a, 0), reinterpret_cast<HDC>(a[1])), 0;
     }},
    {71, [](SkinForm&, const EventArgs& a) -> intptr_t { return SkinForm::FindFreeBoundWindowSlot(WindowAt(a, 0)); }},
    {72, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.painting_.IsCompositePixelEmpty(IntAt(a, 0), IntAt(a, 1)); }},
    {74, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.background_.AddDCLayer(reinterpret_cast<HDC>(a[0]), IntAt(a, 1), IntAt(a, 2), IntAt(a, 3), IntAt(a, 4),
                           GivenIntAt(a, 5), GivenIntAt(a, 6), GivenIntAt(a, 7), a[8] != 0);
     }},
    {75, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       const std::optional<int> redraw = GivenIntAt(a, 5);
       return f.background_.MoveImageLayer(GivenIntAt(a, 0), GivenIntAt(a, 1), GivenIntAt(a, 2), GivenIntAt(a, 3),
                               GivenIntAt(a, 4), redraw ? std::optional<bool>(*redraw != 0) : std::nullopt);
     }},
    {76, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.background_.ApplyWindowRegion(), 0; }},
    {82, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.input_.RouteMessageToActiveComponent(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {87, [](SkinForm&, const EventArgs&) -> intptr_t { return SkinForm::CountModalForms(); }},
    {88, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.GetCompositePixelColor(IntAt(a, 0), IntAt(a, 1));
     }},
    {89, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.GetMouseX(); }},
    {90, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.GetMouseY(); }},
    {92, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.SetBackgroundImageOffset(IntAt(a, 0), IntAt(a, 1)), 0;
     }},
};

const SkinForm::OwnOperationRow* SkinForm::FindOwnOperation(int number) {
  const auto row = std::find_if(std::begin(kOwnOperations), std::end(kOwnOperations),
                                [number](const OwnOperationRow& r) { return r.number == number; });
  return row == std::end(kOwnOperations) ? nullptr : row;
}

bool SkinForm::HasOwnOperation(int ownOperation) { return FindOwnOperation(ownOperation) != nullptr; }

intptr_t SkinForm::CallOwnOperation(int ownOperation, const EventArgs& args) {
  const OwnOperationRow* row = FindOwnOperation(ownOperation);
  return row ? row->call(*this, args) : 0;
}

const MethodThunk& SkinForm::GetOwnMethodThunk(int ownOperation, int argumentCount) {
  std::deque<CachedMethodThunk>& thunks = binding_.ownMethodThunks;
  for (const CachedMethodThunk& cached : thunks)
    if (cached.ownOperation == ownOperation) return cached.thunk;
  MethodThunk thunk;
  if (HasOwnOperation(ownOperation))
    thunk = MethodThunk::Build(this, ElementOperation::OwnOperation, argumentCount, ownOperation);
  thunks.push_back({ownOperation, std::move(thunk)});
  return thunks.back().thunk;
}
