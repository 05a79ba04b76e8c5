#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/owned_handle.h"

// The owner of one system tooltip window holding rectangular tools on one form window. The
// controls have no windows of their own, so each describes its hot area as a rectangle in
// the form's client area; the tooltip window watches the pointer and shows the tips itself.
//
// Most tips never show, and the system control costs a DLL and a window per form: Create only
// takes the owner and the shape, and the tools wait in the object. The window is made (and
// given the waiting tools, colours and width) at the first tool that could show, one with a
// text or a callback over a non-empty rectangle: for a bar when the pointer comes onto one of
// its buttons, for a button when the pointer comes onto it or it moves or shows. Until then
// the operations answer as the window would.
//
// The tip window is owned by the form window and goes with it. Move-only: exactly one object
// destroys it. Texts are program text (code page 936); the tip window is a Unicode one and
// gets them as UTF-16, whatever the system's code page. Until Create, and after the tips went
// (destroyed, or gone with the owner), every operation changes nothing and answers 0.
class ToolTip {
 public:
  ToolTip() = default;
  ~ToolTip() { DestroyTipWindow(); }
  ToolTip(ToolTip&& other) noexcept;
  ToolTip& operator=(ToolTip&& other) noexcept;
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  // Tips for the owner, replacing those held (their tools go with them), that show whether or
  // not the owner is active and wrap at 600 pixels; with balloon in the balloon shape. False
  // when the owner is no window.
  bool Create(HWND owner, bool balloon = false);
  // The window if it was made, and the tools still waiting for it.
  void DestroyTipWindow();
  // From Create until the tips went, whether or not the window was made yet.
  bool IsCreated() const;
  // The tip window, null when there is none (not made yet, destroyed, or gone with its owner).
  HWND GetWindow() const;
  HWND Owner() const { return owner_; }

  // A tool with its text over the rectangle (owner client coordinates); whether it was added.
  bool AddTool(int toolId, const std::string& text, const RECT& rect);
  // A tool over the owner's whole client area as it is now; that area, nothing when the tool
  // was not added.
  std::optional<RECT> AddToolOverClientArea(int toolId, const std::string& text);
  // A tool whose text the owner is asked for each time it shows (TTN_GETDISPINFOW, as the
  // owner is a Unicode window).
  bool AddCallbackTool(int toolId, const RECT& rect);
  void DeleteTool(int toolId);
  int GetToolCount() const;
  // An empty rectangle makes the tool unreachable until it gets a real one.
  void SetToolRect(int toolId, const RECT& rect);
  void SetToolText(int toolId, const std::string& text);

  // Colours are COLORREF values; the message's answer.
  LRESULT SetBackColor(COLORREF color);
  LRESULT SetTextColor(COLORREF color);
  // Tips wrap at this width and honour their line breaks; the previous width.
  int SetMaxWidth(int width);

 private:
  struct WaitingTool {
    int id = 0;
    std::wstring text;
    RECT rect{};
    bool callback = false;
  };
  // What Create and the tool calls gave before the window was made.
  struct Waiting {
    bool active = false;
    bool balloon = false;
    std::vector<WaitingTool> tools;
    int maxWidth = 0;
    std::optional<COLORREF> backColor;
    std::optional<COLORREF> textColor;
  };

  bool IsWaiting() const;
  WaitingTool* FindWaiting(int toolId);
  bool AddAnyTool(int toolId, const std::wstring& text, const RECT& rect, bool callback);
  void MakeWindowOnceReachable();
  LRESULT SendToolMessage(UINT message, int toolId, const RECT* rect, const wchar_t* text) const;
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

  OwnedWindow tip_;
  HWND owner_ = nullptr;
  Waiting waiting_;
};
