#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/ui_element.h"

namespace test {

// The library's globals, created as the program creates them before anything else runs,
// and GDI+ started as the library's start-up starts it.
class LibraryTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A form-like element bound to a real library window through the registry, as a skinned
// form binds itself, and the host of its components. It records the messages its window
// procedure gets and what its components ask of it; it focuses nothing.
class TestForm : public UiElement, public ComponentHost {
 public:
  ~TestForm() override { Destroy(); }

  // Registers the form and creates the window; false when that fails.
  bool Create(int width = 200, int height = 150);
  void Destroy();
  HWND window() const { return hostWindow; }
  int registryIndex() const { return RegistryIndexOf(hostWindow); }
  RegistryEntry* entry() const { return RegistryEntryOf(hostWindow); }
  FormRegistration& registration() { return formRegistration; }

  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  std::vector<UINT> messages;

  // What the components asked, by name, in order.
  enum class HostCall { kDropFocus, kForget, kBackgroundChanged, kInvalidate, kRepaint, kRefresh, kShadowStyle };
  int FocusedComponent() const override { return focused; }
  int HotComponent() const override { return hot; }
  bool RequestFocus(int, bool) override { return false; }
  void DropFocus(int component) override;
  void ForgetComponent(int component) override;
  void BackgroundChanged() override { hostCalls.push_back(HostCall::kBackgroundChanged); }
  void InvalidateArea(const RECT&) override { hostCalls.push_back(HostCall::kInvalidate); }
  void RepaintFromCache() override { hostCalls.push_back(HostCall::kRepaint); }
  void Refresh(bool, bool) override { hostCalls.push_back(HostCall::kRefresh); }
  void ApplyShadowStyle() override { hostCalls.push_back(HostCall::kShadowStyle); }
  CrossFadeView CrossFade() const override { return {}; }
  bool FirstShowDone() const override { return true; }
  MemoryDc ComposePicture(int) override { return {}; }
  HCURSOR OwnCursor() const override { return nullptr; }
  HCURSOR RestingCursor() const override { return nullptr; }
  WNDPROC UnhandledProcedure() const override { return nullptr; }
  void SetUnhandledProcedure(WNDPROC) override {}
  void PlaceCompositionWindow(POINT) override {}
  void CaptureMouse(int component) override;
  void ReleaseMouse(int component) override;
  int MouseHolder() const override { return mouseHolder; }
  void ComponentVisibilityChanged(int) override {}
  int CountOf(HostCall call) const;
  int focused = 0;
  int hot = 0;
  int mouseHolder = 0;
  std::vector<HostCall> hostCalls;
};

// A windowless component on a form, registered as the control base registers one.
class TestComponent : public UiElement {
 public:
  // Adds the component's record to the form's entry; its component index (0 when the
  // form has no entry).
  int Register(TestForm& form, int parent = 0, int kind = 16, RECT rect = {0, 0, 10, 10});
  ComponentRegistration& registration() { return componentRegistration; }
  intptr_t WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFontChanged() override { ++fontChanges; }
  void RefreshLook() override { ++lookRefreshes; }
  std::vector<UINT> messages;
  int fontChanges = 0;
  int lookRefreshes = 0;
};

}  // namespace test
