#pragma once

#include <windows.h>

#include "ui/drawing/memory_dc.h"

// A form's background cross-fade as it shows now: the new background at alpha over the
// previous one (source).
struct CrossFadeView {
  bool running = false;
  HDC source = nullptr;
  int alpha = 0;
};

// What a windowless component asks of the form it lives on. The form installs itself in its
// registry entry when it takes one; a component finds it through the entry of its host window
// (HostOf), so after the form's window is gone, and its entry with it, nothing reaches the
// form any more. These are ordinary calls: the application's message hook does not see them,
// and they leave the form's record of the last message alone.
//
// The private messages that ask the same of a form from other code are answered by the form
// through these very calls.
class ComponentHost {
 public:
  // ---- Focus and hover ----
  virtual int FocusedComponent() const = 0;
  virtual int HotComponent() const = 0;
  // Focuses the component (WM_KILLFOCUS to the old one, WM_SETFOCUS to it); with activate,
  // also brings the window forward with the keyboard focus and makes the component the one
  // focused again at the next release. False when the component is refused.
  virtual bool RequestFocus(int component, bool activate) = 0;
  // The component no longer has the focus, without notices to anyone; nothing happens when
  // another one has it.
  virtual void DropFocus(int component) = 0;
  // The component goes: it keeps neither the focus nor the hover, and no one is told.
  virtual void ForgetComponent(int component) = 0;

  // ---- Painting ----
  // A changed area of the form's picture (client coordinates) is shown again: composed and
  // presented once the batch of messages is handled, or at once outside a batch. Nothing
  // shows before the form's first show.
  virtual void InvalidateArea(const RECT& area) = 0;
  // Something under the components changed: the next paint builds the picture again.
  virtual void BackgroundChanged() = 0;
  // Presents the form's picture again, rebuilt when a change asked for it.
  virtual void RepaintFromCache() = 0;
  // Re-places the form when asked, and presents it, rebuilt when asked.
  virtual void Refresh(bool rebuild, bool replace) = 0;
  // The form's shadow style changed: its border, corner and caption are laid out again.
  virtual void ApplyShadowStyle() = 0;
  // The cross-fade of the form's background, which the components' pictures are blended with.
  virtual CrossFadeView CrossFade() const = 0;
  // Whether the form's first show is handled; before it nobody sees a component, so a change
  // of one paints nothing while the form is hidden.
  virtual bool FirstShowDone() const = 0;
  // The form's picture composed afresh, as a copy the caller owns: the whole window, or only
  // the drawn area of the component (0 for all) over what lies beneath it.
  virtual MemoryDc ComposePicture(int component) = 0;

  // ---- The window's cursor and its unhandled messages ----
  // The cursor the form was given of its own; nullptr when it keeps its class cursor.
  virtual HCURSOR OwnCursor() const = 0;
  // The cursor the form shows again once the pointer leaves a component that replaced it.
  virtual HCURSOR RestingCursor() const = 0;
  // Where the form's window passes the messages it does not handle. A component whose keys a
  // native child window holds sends them to the default procedure meanwhile.
  virtual WNDPROC UnhandledProcedure() const = 0;
  virtual void SetUnhandledProcedure(WNDPROC procedure) = 0;

  // ---- The input method ----
  // The input method's composition window at a point of the form's client area.
  virtual void PlaceCompositionWindow(POINT at) = 0;

  // ---- The mouse ----
  // The component gets the mouse messages until it lets the mouse go, also while the pointer
  // is outside the form: the form's window holds the system's capture meanwhile.
  virtual void CaptureMouse(int component) = 0;
  // Lets the mouse go when the component holds it (whichever holds it for 0).
  virtual void ReleaseMouse(int component) = 0;
  // The component that holds the mouse; 0 for none.
  virtual int MouseHolder() const = 0;
  // The component was shown or hidden: what lies under a resting pointer may be another
  // component now, which no mouse move of the system will tell.
  virtual void ComponentVisibilityChanged(int component) = 0;

 protected:
  ~ComponentHost() = default;
};

// The host of the library window's components; nullptr for a window that is not a form's.
ComponentHost* HostOf(HWND window);
