#include "ui/core/library_fixture.h"

#include <algorithm>

#include "ui/core/library_window.h"
#include "ui/core/registry_lookup.h"
#include "ui/core/ui_library.h"

namespace test {

void LibraryTest::SetUp() {
  StartGdiplus();
  InstallRegistryLookup();
  ComponentRegistry.Create();
  DefaultFont.Create();
  ComponentFontTable.Create();
  if (LibraryFontName.empty()) LibraryFontName = "微软雅黑";
}

void LibraryTest::TearDown() {
  ComponentFontTable.Destroy();
  DefaultFont.Destroy();
  ComponentRegistry.Destroy();
}

bool TestForm::Create(int formWidth, int formHeight) {
  formRegistration = RegisterForm(*this);
  const int index = formRegistration.Index();
  if (index == 0) return false;
  std::string className;
  if (!RegisterWindowClass("toviWindow_" + std::to_string(index), LibraryWindowProcedure, &className)) return false;
  std::wstring wideClass(className.begin(), className.end());
  HWND created =
      CreateLibraryWindow(index, 0, wideClass.c_str(), L"form", WS_POPUP, 10, 10, formWidth, formHeight, nullptr);
  if (!created) return false;
  hostWindow = created;
  if (RegistryEntry* bound = RegistryEntryOf(created)) bound->host = this;
  formFlag = true;
  width = formWidth;
  height = formHeight;
  return true;
}

void TestForm::Destroy() {
  if (hostWindow && IsWindow(hostWindow)) DestroyWindow(hostWindow);
  hostWindow = nullptr;
}

intptr_t TestForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  messages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

void TestForm::DropFocus(int component) {
  hostCalls.push_back(HostCall::kDropFocus);
  if (focused == component) focused = 0;
}

void TestForm::ForgetComponent(int component) {
  hostCalls.push_back(HostCall::kForget);
  if (focused == component) focused = 0;
  if (hot == component) hot = 0;
}

void TestForm::CaptureMouse(int component) {
  mouseHolder = component;
}

void TestForm::ReleaseMouse(int component) {
  if (component == 0 || mouseHolder == component) mouseHolder = 0;
}

int TestForm::CountOf(HostCall call) const {
  return static_cast<int>(std::count(hostCalls.begin(), hostCalls.end(), call));
}

int TestComponent::Register(TestForm& form, int parent, int kind, RECT rect) {
  componentRegistration = AddComponent(form.window(), *this, parent, static_cast<ControlKind>(kind), rect);
  const int index = componentRegistration.ComponentIndex();
  hostWindow = form.window();
  componentIndex = index;
  parentIndex = parent;
  registryIndex = form.registryIndex();
  return index;
}

intptr_t TestComponent::WindowProc(HWND, UINT message, WPARAM, LPARAM) {
  messages.push_back(message);
  return static_cast<intptr_t>(message);
}

}  // namespace test
