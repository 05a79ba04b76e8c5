// The form's own operations as plain routines, and the forwarding of listed messages to
// the active component.

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "ui/core/component_registry.h"
#include "ui/core/ui_library.h"
#include "ui/forms/skin_form.h"

namespace {

using OwnOperationCall = intptr_t (*)(SkinForm& form, const EventArgs& args);

struct OwnOperationRow {
  int number;
  OwnOperationCall call;
};

HWND WindowAt(const EventArgs& args, std::size_t index) { return reinterpret_cast<HWND>(args[index]); }
UINT MessageAt(const EventArgs& args, std::size_t index) { return static_cast<UINT>(args[index]); }
int IntAt(const EventArgs& args, std::size_t index) { return static_cast<int>(args[index]); }
// An optional argument is given when the thunk passes that many arguments.
std::optional<int> GivenIntAt(const EventArgs& args, std::size_t index) {
  if (index >= args.Count()) return std::nullopt;
  return IntAt(args, index);
}

// The own operations built so far, by their number in the class's order; the calls are
// virtual, so a derived form's override is what runs. Missing are those still to come (3,
// creation from its settings) and those whose arguments are no 32-bit values (routines,
// texts, image bytes, records).
constexpr OwnOperationRow kOwnOperations[] = {
    {1, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnCaptionButtonClick(WindowAt(a, 0), IntAt(a, 1), IntAt(a, 2));
     }},
    {2, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.OnShowWindow(WindowAt(a, 0), a[1] != 0, a[2]), 0; }},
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
    {8, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.HitTestComponents(IntAt(a, 0), IntAt(a, 1)); }},
    {9, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.IsComponentTransparentAtCursor(IntAt(a, 0)); }},
    {10, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.Redraw(a[0] != 0, a[1] != 0), 0; }},
    {12, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.LayoutCaptionText(), 0; }},
    {13, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.DrawCaptionText(a[0] != 0), 0; }},
    {15, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.CopyDCToComposite(reinterpret_cast<HDC>(a[0])), 0;
     }},
    {16, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.PlayShowAnimation(a.Count() > 0 ? std::optional<int>(IntAt(a, 0)) : std::nullopt), 0;
     }},
    {17, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.Refresh(a.Count() > 0 ? std::optional<bool>(a[0] != 0) : std::nullopt), 0;
     }},
    {18, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.HitTestBorder(WindowAt(a, 0), a[1]); }},
    {21, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.OnBorderMouseDown(WindowAt(a, 0), a[1]), 0; }},
    {22, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.OnBorderMouseMove(WindowAt(a, 0), a[1]), 0; }},
    {23, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.OnNcDestroy(WindowAt(a, 0)), 0; }},
    {24, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.RouteMouseMove(WindowAt(a, 0), a[1], static_cast<WPARAM>(a[2])), 0;
     }},
    {25, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.ForwardMouseMessage(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {26, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnLeftButtonDown(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {27, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnLeftButtonUp(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {28, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.ApplyPendingFocus(), 0; }},
    {31, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnLeftDoubleClick(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {32, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnRightButtonDown(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {33, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnRightButtonUp(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {34, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnRightDoubleClick(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {35, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnSize(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {36, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnMove(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {45, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.SetBackgroundImageMode(GivenIntAt(a, 0), a[1] != 0), 0;
     }},
    {48, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.SetLayeredMode(a[0] != 0), 0; }},
    {49, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.CloseAndRelease(), 0; }},
    {50, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnMouseHover(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {51, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnMouseLeave(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]), 0;
     }},
    {52, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnClose(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
     }},
    {53, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Close(), 0; }},
    {54, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Maximize(), 0; }},
    {55, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Minimize(); }},
    {56, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.Restore(), 0; }},
    {57, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.IsMaximized() ? 1 : 0; }},
    {58, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.IsMinimized() ? 1 : 0; }},
    {59, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.ExcludeComponentsFromClip(reinterpret_cast<HDC>(a[0]));
     }},
    {60, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.IntersectClipWithComponents(reinterpret_cast<HDC>(a[0]));
     }},
    {61, [](SkinForm& f, const EventArgs&) -> intptr_t {
       return reinterpret_cast<intptr_t>(f.GetBackgroundCacheDC());
     }},
    {63, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.SetFocusedComponent(IntAt(a, 0)); }},
    {64, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.GetFocusedComponent(); }},
    {65, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.IsComponentFocused(IntAt(a, 0)); }},
    {66, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.FocusNextComponent(), 0; }},
    {67, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.StartBackgroundCrossFade(IntAt(a, 0)), 0; }},
    {68, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.StepBackgroundCrossFade(IntAt(a, 0)), 0; }},
    {69, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.RepaintFromCache(WindowAt(a, 0)), 0; }},
    {70, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.OnPaint(WindowAt(a, 0), reinterpret_cast<HDC>(a[1])), 0;
     }},
    {71, [](SkinForm&, const EventArgs& a) -> intptr_t { return SkinForm::FindFreeBoundWindowSlot(WindowAt(a, 0)); }},
    {72, [](SkinForm& f, const EventArgs& a) -> intptr_t { return f.IsCompositePixelEmpty(IntAt(a, 0), IntAt(a, 1)); }},
    {74, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.AddDCLayer(reinterpret_cast<HDC>(a[0]), IntAt(a, 1), IntAt(a, 2), IntAt(a, 3), IntAt(a, 4),
                           GivenIntAt(a, 5), GivenIntAt(a, 6), GivenIntAt(a, 7), a[8] != 0);
     }},
    {75, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       const std::optional<int> redraw = GivenIntAt(a, 5);
       return f.MoveImageLayer(GivenIntAt(a, 0), GivenIntAt(a, 1), GivenIntAt(a, 2), GivenIntAt(a, 3),
                               GivenIntAt(a, 4), redraw ? std::optional<bool>(*redraw != 0) : std::nullopt);
     }},
    {76, [](SkinForm& f, const EventArgs&) -> intptr_t { return f.ApplyWindowRegion(), 0; }},
    {82, [](SkinForm& f, const EventArgs& a) -> intptr_t {
       return f.RouteMessageToActiveComponent(WindowAt(a, 0), MessageAt(a, 1), static_cast<WPARAM>(a[2]), a[3]);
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

const OwnOperationRow* FindOwnOperation(int number) {
  const auto row = std::find_if(std::begin(kOwnOperations), std::end(kOwnOperations),
                                [number](const OwnOperationRow& r) { return r.number == number; });
  return row == std::end(kOwnOperations) ? nullptr : row;
}

}  // namespace

bool SkinForm::HasOwnOperation(int ownOperation) { return FindOwnOperation(ownOperation) != nullptr; }

intptr_t SkinForm::CallOwnOperation(int ownOperation, const EventArgs& args) {
  const OwnOperationRow* row = FindOwnOperation(ownOperation);
  return row ? row->call(*this, args) : 0;
}

const MethodThunk& SkinForm::GetOwnMethodThunk(int ownOperation, int argumentCount) {
  for (const CachedMethodThunk& cached : ownMethodThunks)
    if (cached.ownOperation == ownOperation) return cached.thunk;
  MethodThunk thunk;
  if (HasOwnOperation(ownOperation))
    thunk = MethodThunk::Build(this, ElementOperation::OwnOperation, argumentCount, ownOperation);
  ownMethodThunks.push_back({ownOperation, std::move(thunk)});
  return ownMethodThunks.back().thunk;
}

intptr_t SkinForm::RouteMessageToActiveComponent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const RegistryEntry* entry = RegistryEntryOf(window);
  if (!entry) return 0;
  if (std::find(ForwardedMessages.begin(), ForwardedMessages.end(), message) == ForwardedMessages.end()) return 0;
  int receiver = entry->captureComponent;
  if (receiver <= 0) receiver = input.focused;
  if (receiver <= 0) receiver = input.hot;
  if (receiver <= 0) return 0;
  SendComponentMessage(receiver, window, message, wParam, lParam);
  return 0;
}
