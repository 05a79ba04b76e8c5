// The form's own operations as plain routines: each number reaches the part that does it.

#include <windows.h>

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
    {1, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.captionButtons_.OnCaptionButtonClick(WindowAt(args, 0), IntAt(args, 1), IntAt(args, 2));
     }},
    {2, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.painting_.OnShowWindow(WindowAt(args, 0), args[1] != 0, args[2]), 0; }},
    {4, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.RunMessageLoop(), 0; }},
    {5, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.OnCreate(WindowAt(args, 0)), 0; }},
    // The take-overs: the window, then the owner (or the parent a popup moves into); the
    // settings passed by reference (pictures, style painter) come only through the methods.
    {6, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       TakeOverOptions options;
       options.owner = WindowAt(args, 1);
       return reinterpret_cast<intptr_t>(form.TakeOverWindow(WindowAt(args, 0), options));
     }},
    {7, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       EmbedOptions options;
       options.parent = WindowAt(args, 1);
       return reinterpret_cast<intptr_t>(form.TakeOverChildWindow(WindowAt(args, 0), options));
     }},
    {8, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.input_.HitTestComponents(IntAt(args, 0), IntAt(args, 1)); }},
    {9, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.input_.IsComponentTransparentAtCursor(IntAt(args, 0)); }},
    {10, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.Redraw(args[0] != 0, args[1] != 0), 0; }},
    {12, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.caption_.LayoutCaptionText(), 0; }},
    {13, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.caption_.DrawCaptionText(args[0] != 0), 0; }},
    {15, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.painting_.CopyDCToComposite(reinterpret_cast<HDC>(args[0])), 0;
     }},
    {16, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.PlayShowAnimation(args.Count() > 0 ? std::optional<int>(IntAt(args, 0)) : std::nullopt), 0;
     }},
    {17, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.Refresh(args.Count() > 0 ? std::optional<bool>(args[0] != 0) : std::nullopt), 0;
     }},
    {18, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.frame_.HitTestBorder(WindowAt(args, 0), args[1]); }},
    {21, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.frame_.OnBorderMouseDown(WindowAt(args, 0), args[1]), 0; }},
    {22, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.frame_.OnBorderMouseMove(WindowAt(args, 0), args[1]), 0; }},
    {23, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.OnNcDestroy(WindowAt(args, 0)), 0; }},
    {24, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.RouteMouseMove(WindowAt(args, 0), args[1], static_cast<WPARAM>(args[2])), 0;
     }},
    {25, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.ForwardMouseMessage(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]), 0;
     }},
    {26, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnLeftButtonDown(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {27, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnLeftButtonUp(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {28, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.input_.ApplyPendingFocus(), 0; }},
    {31, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnLeftDoubleClick(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {32, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnRightButtonDown(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {33, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnRightButtonUp(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {34, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnRightDoubleClick(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {35, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.placement_.OnSize(WindowAt(args, 0), static_cast<WPARAM>(args[2]), args[3]), 0;
     }},
    {36, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.placement_.OnMove(WindowAt(args, 0), static_cast<WPARAM>(args[2]), args[3]), 0;
     }},
    {45, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.SetBackgroundImageMode(GivenIntAt(args, 0), args[1] != 0), 0;
     }},
    {48, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.SetLayeredMode(args[0] != 0), 0; }},
    {49, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.CloseAndRelease(), 0; }},
    {50, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnMouseHover(WindowAt(args, 0)), 0;
     }},
    {51, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.OnMouseLeave(WindowAt(args, 0)), 0;
     }},
    {52, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.OnClose(WindowAt(args, 0));
     }},
    {53, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.Close(), 0; }},
    {54, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.Maximize(), 0; }},
    {55, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.Minimize(); }},
    {56, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.Restore(), 0; }},
    {57, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.IsMaximized() ? 1 : 0; }},
    {58, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.IsMinimized() ? 1 : 0; }},
    {59, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.painting_.ExcludeComponentsFromClip(reinterpret_cast<HDC>(args[0]));
     }},
    {60, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.painting_.IntersectClipWithComponents(reinterpret_cast<HDC>(args[0]));
     }},
    {61, [](SkinForm& form, const EventArgs&) -> intptr_t {
       return reinterpret_cast<intptr_t>(form.GetBackgroundCacheDC());
     }},
    {63, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.SetFocusedComponent(IntAt(args, 0)); }},
    {64, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.GetFocusedComponent(); }},
    {65, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.IsComponentFocused(IntAt(args, 0)); }},
    {66, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.FocusNextComponent(), 0; }},
    {67, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.background_.StartBackgroundCrossFade(IntAt(args, 0)), 0; }},
    {68, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.background_.StepBackgroundCrossFade(IntAt(args, 0)), 0; }},
    {69, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.painting_.RepaintFromCache(WindowAt(args, 0)), 0; }},
    {70, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.painting_.OnPaint(WindowAt(args, 0), reinterpret_cast<HDC>(args[1])), 0;
     }},
    {71, [](SkinForm&, const EventArgs& args) -> intptr_t { return SkinForm::FindFreeBoundWindowSlot(WindowAt(args, 0)); }},
    {72, [](SkinForm& form, const EventArgs& args) -> intptr_t { return form.painting_.IsCompositePixelEmpty(IntAt(args, 0), IntAt(args, 1)); }},
    {74, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.background_.AddDCLayer(reinterpret_cast<HDC>(args[0]), IntAt(args, 1), IntAt(args, 2), IntAt(args, 3), IntAt(args, 4),
                           GivenIntAt(args, 5), GivenIntAt(args, 6), GivenIntAt(args, 7), args[8] != 0);
     }},
    {75, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       const std::optional<int> redraw = GivenIntAt(args, 5);
       return form.background_.MoveImageLayer(GivenIntAt(args, 0), GivenIntAt(args, 1), GivenIntAt(args, 2), GivenIntAt(args, 3),
                               GivenIntAt(args, 4), redraw ? std::optional<bool>(*redraw != 0) : std::nullopt);
     }},
    {76, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.background_.ApplyWindowRegion(), 0; }},
    {82, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.input_.RouteMessageToActiveComponent(WindowAt(args, 0), MessageAt(args, 1), static_cast<WPARAM>(args[2]), args[3]);
     }},
    {87, [](SkinForm&, const EventArgs&) -> intptr_t { return SkinForm::CountModalForms(); }},
    {88, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.GetCompositePixelColor(IntAt(args, 0), IntAt(args, 1));
     }},
    {89, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.GetMouseX(); }},
    {90, [](SkinForm& form, const EventArgs&) -> intptr_t { return form.GetMouseY(); }},
    {92, [](SkinForm& form, const EventArgs& args) -> intptr_t {
       return form.SetBackgroundImageOffset(IntAt(args, 0), IntAt(args, 1)), 0;
     }},
};

const std::size_t SkinForm::kOwnOperationCount = std::size(kOwnOperations);

intptr_t SkinForm::CallOwnOperation(int ownOperation, const EventArgs& args) {
  const OwnOperationRow* row = FindOwnOperation(ownOperation);
  return row ? row->call(*this, args) : 0;
}
