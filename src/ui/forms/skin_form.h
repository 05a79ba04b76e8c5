#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/owned_handle.h"
#include "app/shell/text.h"
#include "ui/core/method_thunk.h"
#include "ui/core/ui_element.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/form_animations.h"
#include "ui/forms/form_background.h"
#include "ui/forms/form_binding.h"
#include "ui/forms/form_caption.h"
#include "ui/forms/form_caption_buttons.h"
#include "ui/forms/form_creation.h"
#include "ui/forms/form_frame.h"
#include "ui/forms/form_images.h"
#include "ui/forms/form_input.h"
#include "ui/forms/form_message.h"
#include "ui/forms/form_modal_run.h"
#include "ui/forms/form_painting.h"
#include "ui/forms/form_placement.h"
#include "ui/forms/form_routines.h"
#include "ui/forms/form_settings.h"
#include "ui/forms/form_takeover.h"

// The skinned top-level window: every screen of the program is one. The object outlives its
// window: Create gives it one (or a take-over adopts one), the window's teardown takes it
// back, and Create may run again.
//
// The form owns its parts, each one concept with its own state (a record reset with the
// window, and one kept for the next window): input, focus and capture; painting and
// presenting; the background; the caption; the caption buttons; the frame (border, resize
// band, drag and cursor); the placement (window states, limits, owner binding, anchors); the
// animations. The form itself holds the window's life (creation, take-over, the modal run,
// the close road, teardown), the routines the application registered and the window
// procedure, whose table hands each message to the part that handles it.
class SkinForm : public UiElement {
 public:
  using Handlers = FormHandlers;
  using KeptHandlers = FormKeptHandlers;

  SkinForm();
  ~SkinForm() override;

  // ---- The parts ----
  FormInput& Input() { return input_; }
  const FormInput& Input() const { return input_; }
  FormPainting& Painting() { return painting_; }
  const FormPainting& Painting() const { return painting_; }
  FormBackground& Background() { return background_; }
  const FormBackground& Background() const { return background_; }
  FormCaption& Caption() { return caption_; }
  const FormCaption& Caption() const { return caption_; }
  FormCaptionButtons& CaptionButtons() { return captionButtons_; }
  const FormCaptionButtons& CaptionButtons() const { return captionButtons_; }
  FormFrame& Frame() { return frame_; }
  const FormFrame& Frame() const { return frame_; }
  FormPlacement& Placement() { return placement_; }
  const FormPlacement& Placement() const { return placement_; }
  FormAnimations& Animations() { return animations_; }

  // ---- Creation ----
  // The new window; 0 when the object already has a live one or the system refuses.
  HWND Create(const FormCreateOptions& options = {});
  // Makes an existing top-level window, not one of the library's, into this form: the
  // window; 0, nothing changed, when it is registered or hosted already or the object still
  // has a live window.
  HWND TakeOverWindow(HWND window, const TakeOverOptions& options = {});
  // Makes an existing window into a form living inside its host (a popup is re-parented
  // into options.parent first): the window; 0 when refused.
  HWND TakeOverChildWindow(HWND window, const EmbedOptions& options = {});
  // A message loop of this form's window until WM_QUIT or the window is gone.
  void RunMessageLoop();

  // ---- The window ----
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND WindowHandle() const { return binding_.window; }
  HWND Owner() const { return binding_.owner; }
  const std::string& ClassName() const { return kept_.className; }
  bool IsModal() const { return binding_.modal; }
  int RegistryIndex() const { return registryIndex; }
  bool IsEmbedded() const { return binding_.embedded; }
  bool IsPopupReparented() const { return binding_.popupReparented; }
  bool IsLayered() const { return painting_.IsLayered(); }
  // Without a value they read; with one they store, apply to the own window and answer the
  // new state. Left and Top move to the local position.
  int Left(std::optional<int> value = std::nullopt);
  int Top(std::optional<int> value = std::nullopt);
  // Not below the form's minimum width.
  int Width(std::optional<int> value = std::nullopt);
  // Not below 30.
  int Height(std::optional<int> value = std::nullopt);
  // Any non-zero value disables. 0 for a form without a window.
  int Disabled(std::optional<int> value = std::nullopt);
  // Shows or hides the form's window, and its shadow with it. 0 for a form without a window.
  int Visible(std::optional<int> value = std::nullopt);
  bool IsVisible() { return Visible() != 0; }
  void SetVisible(bool shown) { Visible(shown ? 1 : 0); }
  // The title; with send (the default) the window text too, which redraws the caption.
  std::string Text(std::optional<std::string> text = std::nullopt, std::optional<int> send = std::nullopt);
  bool MoveAndResize(std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                     std::optional<int> newWidth = std::nullopt, std::optional<int> newHeight = std::nullopt) {
    return placement_.MoveAndResize(x, y, newWidth, newHeight);
  }

  // ---- Routines ----
  void SetClosedHandler(UserRoutine routine) override { keptHandlers_.closed = std::move(routine); }
  void SetClosingHandler(UserRoutine routine) { handlers_.closing = std::move(routine); }
  void SetSizeChangingHandler(UserRoutine routine) { handlers_.sizeChanging = std::move(routine); }
  void SetPositionChangingHandler(UserRoutine routine) { handlers_.positionChanging = std::move(routine); }
  void SetSizedHandler(UserRoutine routine) { SetSizeHandler(std::move(routine)); }
  void SetMovedHandler(UserRoutine routine) { SetMoveHandler(std::move(routine)); }
  // All five are stored: one not passed becomes none.
  void SetCaptionButtonHandlers(UserRoutine menu, UserRoutine skin, UserRoutine minimize, UserRoutine maximize,
                                UserRoutine close);
  void SetFileDropHandler(FileDropRoutine routine) { keptHandlers_.fileDrop = std::move(routine); }
  // Every 10 ms while the mouse rests on the form with no button or key down.
  void SetMouseRestRoutine(UserRoutine routine) { keptHandlers_.mouseRest = std::move(routine); }
  const Handlers& GetHandlers() const { return handlers_; }
  const KeptHandlers& GetKeptHandlers() const { return keptHandlers_; }
  const UserRoutine& MouseRestRoutine() const { return keptHandlers_.mouseRest; }
  const FileDropRoutine& GetFileDropRoutine() const { return keptHandlers_.fileDrop; }
  // A copy of the form's own routine of the user event (empty when it has none).
  UserRoutine OwnEventRoutine(int event);

  // ---- Look ----
  void SetBackground(const BackgroundChange& change) { background_.SetBackground(change); }
  void SetBackgroundImageMode(std::optional<int> mode, bool refresh = false) {
    background_.SetBackgroundImageMode(mode, refresh);
  }
  void SetBackgroundImageOffset(int x, int y) { background_.SetBackgroundImageOffset(x, y); }
  int GetBackgroundColor() const { return static_cast<int>(background_.Color()); }
  int GetBackgroundAlpha() const;
  int GetBackgroundImageMode() const { return background_.state().imageMode; }
  ByteSet GetBackgroundImageBytes() const { return background_.state().imageBytes; }
  int AddImageLayer(const ByteSet& bytes, int x, int y, std::optional<int> layerWidth = std::nullopt,
                    std::optional<int> layerHeight = std::nullopt, std::optional<int> alpha = std::nullopt,
                    bool redraw = false) {
    return background_.AddImageLayer(bytes, x, y, layerWidth, layerHeight, alpha, redraw);
  }
  void SetClipToRoundRegion(bool flag) { frame_.SetClipToRoundRegion(flag); }
  void SetBorderColor(COLORREF color, int alpha) { frame_.SetBorderColor(color, alpha); }
  int BorderWidth() const { return frame_.BorderWidth(); }
  // (border, border, client right - border, client bottom - border).
  RECT GetContentRect() const;
  // Adds a closed rounded rectangle whose corner ellipses span percent (held to 1..100) of
  // the width and height; whether the figure closed. For callers drawing on a form's skin.
  static bool BuildRoundRectPath(Gdiplus::GpPath* path, float x, float y, float width, float height, int percent);
  void SetCaptionFont(const std::string& name, std::optional<COLORREF> color = std::nullopt,
                      std::optional<int> size = std::nullopt, std::optional<int> style = std::nullopt,
                      std::optional<bool> glow = std::nullopt, std::optional<COLORREF> glowColor = std::nullopt,
                      std::optional<int> glowRadius = std::nullopt, bool redraw = false) {
    caption_.SetCaptionFont(name, color, size, style, glow, glowColor, glowRadius, redraw);
  }
  int CaptionHeight(std::optional<int> value = std::nullopt) { return caption_.CaptionHeight(value); }
  void SetCaptionButtons(std::optional<int> flags = std::nullopt, std::optional<int> style = std::nullopt) {
    captionButtons_.SetCaptionButtons(flags, style);
  }
  void ResetCaptionButtons(int flags, std::optional<int> style = std::nullopt) {
    captionButtons_.ResetCaptionButtons(flags, style);
  }
  int GetCaptionButtonFlags() const;
  int GetCaptionButtonStyle() const { return captionButtons_.Style(); }
  void SetCaptionButtonsInert(bool value) { captionButtons_.SetCaptionButtonsInert(value); }
  RECT GetCaptionButtonBarRect() const { return captionButtons_.GetCaptionButtonBarRect(); }
  // Paints the skin into the background cache; a derived form may draw its own.
  virtual void DrawSkin(GdipCanvas& canvas);

  // ---- Painting ----
  void Redraw(bool present = false, bool paintComponents = false) { painting_.Redraw(present, paintComponents); }
  // Rebuilds (unless rebuild is given as false) and presents.
  void Refresh(std::optional<bool> rebuild = std::nullopt) { painting_.Refresh(rebuild); }
  // Re-places the form when asked, then refreshes it (rebuilt when asked).
  void RefreshRequest(bool rebuild, bool replace);
  void SetLayeredMode(bool layered) { painting_.SetLayeredMode(layered); }
  HDC GetBackgroundCacheDC() const { return painting_.GetBackgroundCacheDC(); }
  int GetCompositePixelColor(int x, int y) { return painting_.GetCompositePixelColor(x, y); }
  ByteSet SnapshotToImage(const std::string& format = {}, std::optional<int> imageWidth = std::nullopt,
                          std::optional<int> imageHeight = std::nullopt) {
    return painting_.SnapshotToImage(format, imageWidth, imageHeight);
  }
  void PlayShowAnimation(std::optional<int> kind = std::nullopt) { animations_.PlayShowAnimation(kind); }

  // ---- Window states and placement ----
  intptr_t Maximize() { return placement_.Maximize(); }
  intptr_t Minimize() { return placement_.Minimize(); }
  intptr_t Restore() { return placement_.Restore(); }
  bool IsMaximized() const { return placement_.IsMaximized(); }
  bool IsMinimized() const { return placement_.IsMinimized(); }
  void SetSizeLimits(std::optional<int> minWidth = std::nullopt, std::optional<int> minHeight = std::nullopt,
                     std::optional<int> maxWidth = std::nullopt, std::optional<int> maxHeight = std::nullopt,
                     std::optional<bool> on = std::nullopt) {
    placement_.SetSizeLimits(minWidth, minHeight, maxWidth, maxHeight, on);
  }
  int Topmost(std::optional<int> on = std::nullopt) { return placement_.Topmost(on); }
  BOOL SetTopmostOrder(bool on) { return placement_.SetTopmostOrder(on); }
  int Draggable(std::optional<int> value = std::nullopt);
  bool IsResizable() const { return frame_.IsResizable(); }
  void SetResizable(bool value) { frame_.SetResizable(value); }
  intptr_t StartEdgeResize(const std::string& edge) { return frame_.StartEdgeResize(edge); }
  int SetFormCursor(int stockKind = 0, const std::string& path = {}) { return frame_.SetFormCursor(stockKind, path); }
  int SetFormCursorFromBytes(const ByteSet& bytes) { return frame_.SetFormCursorFromBytes(bytes); }
  HCURSOR FormCursor() const { return frame_.FormCursor(); }

  // ---- Focus and the mouse ----
  int SetFocusedComponent(int component) { return input_.SetFocusedComponent(component); }
  int GetFocusedComponent() const;
  int IsComponentFocused(int component) const { return input_.IsComponentFocused(component); }
  void FocusNextComponent() { input_.FocusNextComponent(); }
  int GetHotComponent() const;
  int GetMouseX() const { return input_.GetMouseX(); }
  int GetMouseY() const { return input_.GetMouseY(); }
  void BeginMouseCapture() { input_.BeginMouseCapture(); }
  void EndMouseCapture() { input_.EndMouseCapture(); }
  bool IsMouseCaptured() const { return input_.IsMouseCaptured(); }

  // ---- Closing ----
  // Requests the close: the form's window closes through its own WM_CLOSE handling.
  void Close();
  // Lets go of the caption button images and file dropping, then requests the close.
  void CloseAndRelease();

  // ---- Own operations as plain routines ----
  // The form's own operations, numbered in the class's order from 1 (the caption button
  // click), each callable through a thunk with its arguments as 32-bit values. The one
  // thunk of own operation n is made on the first call with that argument count; later
  // calls return it whatever their count. It is empty for an operation the form does not
  // have (yet) or a count MethodThunk refuses, and lives until the window's teardown.
  const MethodThunk& GetOwnMethodThunk(int ownOperation, int argumentCount);
  intptr_t CallOwnOperation(int ownOperation, const EventArgs& args) override;
  static bool HasOwnOperation(int ownOperation);

  // ---- The registry as a whole ----
  // The reusable slot of a window's bound-window list; 0 when none is free.
  static int FindFreeBoundWindowSlot(HWND owner);
  // Forms running modally whose windows still exist; -1 when there is none.
  static int CountModalForms();
  // Appends own index, parent index and rectangle of every component of every library window.
  static void ListAllComponents(std::vector<int>& ownIndexes, std::vector<int>& parentIndexes,
                                std::vector<RECT>& rects);

  // ---- For the parts ----
  // The end of every message the form does not answer: the window's own procedure for a
  // taken-over window, else DefWindowProc.
  intptr_t DefaultProcessing(const FormMessage& m);
  // "Fc_hProc" names the window's previous procedure again if something replaced it.
  void KeepProcedureProperty(HWND window);

 protected:
  // A derived form's own handling of its messages: it runs after the message hook's first
  // phase and before the form's table; a value answered ends the message there.
  virtual FormAnswer OnFormMessage(const FormMessage&) { return std::nullopt; }

 private:
  friend struct FormTestAccess;

  using Binding = FormBinding;
  using Kept = FormKept;
  using Retired = FormRetiredRoutines;

  using MessageHandler = FormAnswer (*)(SkinForm& form, const FormMessage& m);
  struct DispatchRow {
    UINT message;
    MessageHandler handler;
  };
  static const DispatchRow kDispatchTable[];
  // WindowProc but for the relay of the pointer to the components' tips.
  intptr_t HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Runs a handler of the form or of one of its parts.
  template <auto handler>
  static FormAnswer Run(SkinForm& form, const FormMessage& m);
  using OwnOperationCall = intptr_t (*)(SkinForm& form, const EventArgs& args);
  struct OwnOperationRow {
    int number;
    OwnOperationCall call;
  };
  static const OwnOperationRow kOwnOperations[];
  static const std::size_t kOwnOperationCount;
  static const OwnOperationRow* FindOwnOperation(int number);

  // ---- The window's life ----
  bool CreateWindowFor(const FormCreateOptions& options, int x, int y, int width, int height);
  // WM_CREATE: the window's properties, shadow, region, caption font and owner binding.
  void OnCreate(HWND window);
  // The settings both creation and take-over take the same way: each part takes its share.
  void StoreFormSettings(const FormSettings& settings);
  // A registry entry for this form, as component 0; its index, 0 when there is no registry.
  int TakeRegistryEntry();
  // "Fc_lbID", "CK_Fcck" and the class cursor: the window is now the library's.
  void MarkLibraryWindow(HWND window) const;
  // The caption's default font; no image layers, no cached thunks.
  void ResetCaptionFontAndLayers();
  static void AcceptFileDrops(HWND window);
  // Neither registered nor hosted, a live window of this process, and this object has none.
  bool CanTakeOver(HWND window) const;
  // A class left from an earlier Create goes; a taken-over window has none.
  void ForgetWindowClass();
  // From here on every message passes the form's procedure; the rest reach the window's own.
  void SubclassTakenOverWindow(HWND window);
  // WM_CLOSE: the closing routine decides, then the close animation plays; 1 lets the close
  // go on, 0 refuses it.
  intptr_t OnClose(HWND window);
  // WM_NCDESTROY: undoes everything the library attached to the window and returns the
  // object to a state in which Create may run again.
  void OnNcDestroy(HWND window);
  // Every record of the form and its parts back to that of a new object, but for what a
  // later window keeps.
  void ForgetWindow();
  // Enables the windows a modal run disabled, once.
  void EndModalRun() { binding_.modalRun.reset(); }

  // ---- The form's own messages ----
  FormAnswer OnNullMessage(const FormMessage& m);
  FormAnswer OnCreateMessage(const FormMessage& m);
  FormAnswer OnDestroyMessage(const FormMessage& m);
  FormAnswer OnCloseMessage(const FormMessage& m);
  FormAnswer OnNcDestroyMessage(const FormMessage& m);
  FormAnswer OnSysCommand(const FormMessage& m);
  FormAnswer OnTimerMessage(const FormMessage& m);
  FormAnswer OnObjectQuery(const FormMessage& m);
  FormAnswer OnUserText(const FormMessage& m);
  FormAnswer OnRefreshRequest(const FormMessage& m);
  FormAnswer OnDrawHookMessage(const FormMessage& m);
  FormAnswer OnMouseRestRoutineMessage(const FormMessage& m);

  FormInput input_{*this};
  FormPainting painting_{*this};
  FormBackground background_{*this};
  FormCaption caption_{*this};
  FormCaptionButtons captionButtons_{*this};
  FormFrame frame_{*this};
  FormPlacement placement_{*this};
  FormAnimations animations_{*this};

  Binding binding_;
  Kept kept_;
  Handlers handlers_;
  KeptHandlers keptHandlers_;
  Retired retired_;
};

// The form object behind a library window of this process; nullptr for any other window.
SkinForm* FormOfWindow(HWND window);
