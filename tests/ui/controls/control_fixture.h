#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/pixels.h"
#include "ui/controls/ui_control.h"
#include "ui/core/form_presenter.h"
#include "ui/core/library_fixture.h"
#include "ui/forms/recording_presenter.h"
#include "ui/forms/skin_form.h"

namespace test {

// A control that fills itself with its background colour and notes what it was sent and
// which notices it was given.
class TestControl : public UiControl {
 public:
  std::vector<UINT> messages;
  int paints = 0;
  int fontNotices = 0;
  std::vector<bool> visibilityNotices;  // shown or hidden, in order
  std::function<void()> duringDraw;

  ComponentRecord* record() { return componentRegistration.Record(); }
  int index() const { return GetComponentIndex(); }
  void OnFontNotice() override { ++fontNotices; }
  void OnVisibilityChanged(bool shown) override { visibilityNotices.push_back(shown); }

 protected:
  std::optional<intptr_t> HandleMessage(HWND, UINT message, WPARAM, LPARAM) override {
    messages.push_back(message);
    return std::nullopt;
  }
  void DrawContent(GdipCanvas& canvas) override {
    ++paints;
    UiControl::DrawContent(canvas);
    if (duringDraw) duringDraw();
  }
};

// A real form (layered unless asked otherwise) whose presents are recorded; it is shown and
// has had its first paint, so that its controls present.
class ControlTest : public LibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new form replaces the last one.
  HWND CreateForm(bool layered = true, int width = 300, int height = 200);
  // The same, never shown: its first show is still to come.
  HWND CreateFormNeverShown(bool layered = true, int width = 300, int height = 200);
  // The form hit-tests its top layer at the pointer rather than at a message's point: a form
  // driven by messages is kept away from the pointer, so that the real pointer hits nothing.
  void MoveFormAwayFromPointer();
  // A control of the form: colour (COLORREF) at alpha, created with the options given.
  std::unique_ptr<TestControl> MakeControl(ControlCreateOptions options, COLORREF color = RGB(200, 40, 40),
                                           int alpha = 255);
  RegistryEntry* entry() const { return RegistryEntryOf(window); }

  std::unique_ptr<SkinForm> form;
  HWND window = nullptr;
  RecordingPresenter presenter;
};

}  // namespace test
