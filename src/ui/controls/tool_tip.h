#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/owned_handle.h"

// The owner of one system tooltip window holding rectangular tools on one form window. The
// controls have no windows of their own, so each describes its hot area as a rectangle in
// the form's client area; the tooltip window times, shows and hides the tips itself.
//
// Several controls of one form keep a tip window each, so none subclasses the form
// (TTF_SUBCLASS): the system keeps that subclass for one tip window of a window only, and
// the others would go blind. The form hands its pointer messages to RelayPointerMessage,
// which passes them to every tip window over it.
//
// The tip window is owned by the form window and goes with it. Move-only: exactly one object
// destroys it. Texts are program text (code page 936); the tip window is a Unicode one and
// gets them as UTF-16, whatever the system's code page.
//
// A control that may never show its tip asks for the window at first need (CreateAtFirstNeed):
// until EnsureWindow makes it, the tools and their texts and rectangles are kept here, and a
// start that shows no tip never loads the system's control library. Colours and the wrap width
// reach only a window that exists. Without Create or CreateAtFirstNeed, and after the window
// went, every operation changes nothing and answers 0.
class ToolTip {
 public:
  ToolTip() = default;
  ~ToolTip() { DestroyTipWindow(); }
  ToolTip(ToolTip&& other) noexcept;
  ToolTip& operator=(ToolTip&& other) noexcept;
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  // A new tip window for the owner, replacing the one held (its tools go with it), that shows
  // whether or not the owner is active and wraps at 600 pixels; with balloon in the balloon
  // shape. The window, null when it could not be made.
  HWND Create(HWND owner, bool balloon = false);
  // The same window, made only by EnsureWindow; replaces the window held or waiting.
  void CreateAtFirstNeed(HWND owner, bool balloon = false);
  // Makes the window waiting to be made, with the tools kept so far, and tells it where the
  // pointer is: a tip under the pointer shows after the usual rest, without waiting for the
  // pointer to move again. The window, made now or before; null when none is waiting.
  HWND EnsureWindow();
  // The window and whatever waits to be made go.
  void DestroyTipWindow();
  // A window made, or one waiting to be made.
  bool HasTips() const { return waiting_.pending || GetWindow() != nullptr; }
  // The tip window, null when there is none (never made, destroyed, or gone with its owner).
  HWND GetWindow() const;
  HWND Owner() const { return owner_; }

  // A pointer message of the window (mouse moves and button presses and releases, client
  // coordinates) reaches every tip window of this thread with tools over that window; other
  // messages are let be. The form calls it after its own handling, so that the tools already
  // stand where the message put the hot control.
  static void RelayPointerMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam);

  // A tool with its text over the rectangle (owner client coordinates); whether it was added.
  bool AddTool(int toolId, const std::string& text, const RECT& rect);
  // A tool over the owner's whole client area as it is now; that area, nothing when the tool
  // was not added.
  std::optional<RECT> AddToolOverClientArea(int toolId, const std::string& text);
  // A tool whose text the owner is asked for each time it shows (TTN_GETDISPINFOW, as the
  // owner is a Unicode window).
  bool AddCallbackTool(int toolId, const RECT& rect);
  void DeleteTool(int toolId);
  // The window's tools, or those kept for the window waiting to be made.
  int GetToolCount() const;
  // An all-zero rectangle makes the tool unreachable until it gets a real one.
  void SetToolRect(int toolId, const RECT& rect);
  void SetToolText(int toolId, const std::string& text);

  // Colours are COLORREF values; the message's answer.
  LRESULT SetBackColor(COLORREF color);
  LRESULT SetTextColor(COLORREF color);
  // Tips wrap at this width and honour their line breaks; the previous width.
  int SetMaxWidth(int width);

 private:
  // A tool given before its window exists.
  struct KeptTool {
    int id = 0;
    std::wstring text;
    bool callback = false;  // asks the owner for its text
    RECT rect{};
  };
  struct Waiting {
    bool pending = false;  // a window waits to be made for owner_
    bool balloon = false;
    std::vector<KeptTool> tools;
  };

  KeptTool* KeptToolOf(int toolId);
  bool Keep(int toolId, const std::wstring& text, bool callback, const RECT& rect);
  LRESULT SendToolMessage(UINT message, int toolId, const RECT* rect, const wchar_t* text) const;
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

  OwnedWindow tip_;
  HWND owner_ = nullptr;
  Waiting waiting_;
};
