#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/global_object.h"
#include "app/shell/message_loop.h"
#include "app/shell/window_properties.h"
#include "app/shell/event_args.h"
#include "ui/core/font_record.h"
#include "ui/core/glow_effect.h"
#include "ui/drawing/component_lookup.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/visual_state.h"

class ComponentHost;
class UiElement;

// How a component follows its form's size: ratios to the client size (or its own left, top,
// width and height) and which edges are anchored.
struct AnchorInfo {
  float values[4] = {0, 0, 0, 0};
  bool left = false, top = false, right = false, bottom = false;
};

// The code each control class creates its controls with; the record keeps it.
enum ControlKind : int {
  kKindNone = 0,
  kKindLabel = 1,
  kKindCheckBox = 4,
  kKindProgressBar = 5,
  kKindShape = 7,
  kKindPictureBox = 8,
  kKindContainer = 9,  // holds other components; shows no picture of its own
  kKindTextBox = 11,
  kKindAnimatedPicture = 12,
  kKindSlider = 13,
  kKindScrollBar = 14,
  kKindStyledButton = 16,
  kKindImageButton = 17,
  kKindPlainButton = 18,
  kKindButtonBar = 19,
  kKindLinkLabel = 24,
  kKindSpinButton = 31,
  kKindColorPicker = 32,
  kKindIconCheckBox = 43,
  kKindImageCheckBox = 44,
  kKindSwitch = 45,
};

// One windowless component of a form. Its parent, place, visibility, disabled flag, frame,
// children and draw hook are its element's: the reads below are the element's (ui_element.cpp),
// and a released record (no element) answers none.
struct ComponentRecord {
  bool released = false;
  ControlKind kind = kKindNone;
  int ownIndex = 0;
  bool hiddenByOwnSetting = false;
  bool focusable = false;  // takes the keyboard's input when focused, and a place in the Tab order
  UiElement* element = nullptr;  // the component's object
  int visualState = kVisualNormal;
  FontRecord font;
  DrawHookInfo drawHookInfo;
  GlowEffect glow;
  MemoryDc surface;  // the control's picture, larger by its glow frame when it has one
  AnchorInfo anchor;

  int ParentIndex() const;
  bool IsVisible() const;
  bool IsDisabled() const;
  RECT FormRect() const;  // in form client coordinates
  int BorderWidth() const;
  int CornerRadius() const;
  const std::vector<int>& Children() const;
  const UserRoutine& DrawHook() const;
  bool DrawHookEnabled() const;
};

// A window shown, hidden and moved together with its owner.
struct BoundWindow {
  HWND window = nullptr;
  bool free = false;
  int xOffset = 0;
  int yOffset = 0;
};

// One registered library window: a form, a taken-over window or a popup menu.
struct RegistryEntry {
  uint64_t stamp = 0;     // which holder of the index this is: new at every Acquire
  HWND window = nullptr;  // none for a popup menu's entry and after release
  bool modal = false;
  UiElement* form = nullptr;  // the form object behind the window; when free, the one that used it last
  ComponentHost* host = nullptr;  // what the components ask of their form; none when free
  bool free = false;
  std::vector<BoundWindow> boundWindows;
  std::vector<std::unique_ptr<ComponentRecord>> components;  // position + 1 = component index
  std::vector<HWND> embeddedWindows;
  std::vector<int> zOrder;     // painting order; the last is the topmost
  std::vector<int> topLayer;   // painted after the z-order pass
  FontRecord font;
  DrawHookInfo drawHookInfo;  // the window's own; its hook is its form's
  int brushFlattenMode = 0;
  GlowEffect glow;

  int ComponentCount() const { return static_cast<int>(components.size()); }
  // The record of a component index, nullptr when out of range.
  ComponentRecord* Component(int componentIndex);
  // Takes a record back: it stays at its index, marked released and pointing at no element,
  // and leaves the painting order and the top layer.
  void ReleaseComponent(int componentIndex);
};

class RegistryTable;

// Where a registration finds what it holds: its table (gone with the table), an index and
// the stamp of the entry it was given (a later holder of the index has another).
struct RegistryEntryHandle {
  std::weak_ptr<RegistryTable*> table;
  int index = 0;
  uint64_t stamp = 0;

  // The entry while it is still the one given and in use; nullptr otherwise.
  RegistryEntry* Find() const;
};

// Holds a form's registry entry from RegisterForm on and gives it back when it goes (a
// window still bound to it loses its index first, so it never reaches an entry of another
// form). When the form's window goes first, the window gives the entry back itself and
// the registration then holds nothing; releasing it then only makes the freed entry forget
// its form. Move-only.
class FormRegistration {
 public:
  FormRegistration() = default;
  explicit FormRegistration(RegistryEntryHandle held) : held_(std::move(held)) {}
  ~FormRegistration() { Release(); }
  FormRegistration(FormRegistration&& other) noexcept;
  FormRegistration& operator=(FormRegistration&& other) noexcept;
  FormRegistration(const FormRegistration&) = delete;
  FormRegistration& operator=(const FormRegistration&) = delete;

  // The registry index, the window's creation parameter; 0 once empty.
  int Index() const { return held_.index; }
  // nullptr when the entry is no longer this registration's.
  RegistryEntry* Entry() const { return held_.Find(); }
  // Gives the entry back now; empty afterwards.
  void Release();

 private:
  RegistryEntryHandle held_;
};

// Where a new record goes: appended, or (reuseReleased) into the lowest released record,
// started clean, before one is appended; in the painting order last, or right after
// paintAfter, and out of the order when that index is not listed.
struct RecordPlacement {
  bool reuseReleased = false;
  std::optional<int> paintAfter{};
};

// The process-wide, 1-based table of library windows.
class RegistryTable final : public LibraryWindowList {
 public:
  RegistryTable();
  ~RegistryTable();
  RegistryTable(const RegistryTable&) = delete;
  RegistryTable& operator=(const RegistryTable&) = delete;

  int Count() const { return static_cast<int>(entries_.size()); }
  // nullptr when the index names no entry.
  RegistryEntry* Entry(int index);
  ComponentRecord* Component(int registryIndex, int componentIndex);

  // Takes the first released entry, or appends one; either way it starts clean with a new
  // stamp. Answers its index.
  int Acquire();
  // Gives an entry back: every field starts again (its components and lists go, its
  // window's font-table section goes), except the stamp and the form that used it last.
  void Release(int index);
  // The index of the first released entry, 0 when none.
  int FindFree() const;
  // The index of the entry in use that holds the window, 0 when none does.
  int IndexOfWindow(HWND window) const;

  // Acquires an entry for the form object; its window binds itself to the entry when it is
  // created with the registration's index as its creation parameter.
  FormRegistration RegisterForm(UiElement& form);
  // Hands out a record for the element in an entry in use and answers its component index; 0
  // when the index names no entry in use. The element places itself and joins its parent
  // (AddComponent, ui_element.h): the registry only hands records out and takes them back.
  int AddRecord(int registryIndex, UiElement& element, ControlKind kind, const RecordPlacement& placement);
  // The handle a registration of the entry keeps; an empty one when the index names no entry in use.
  RegistryEntryHandle HandleOf(int index);

  // What the message loops need.
  std::size_t EntryCount() const override { return entries_.size(); }
  HWND EntryWindow(std::size_t entry) const override;
  bool EntryReleased(std::size_t entry) const override;
  void RemoveLastEntry() override;

 private:
  // Entries are kept by pointer: an entry's address stays valid while the table grows.
  std::vector<std::unique_ptr<RegistryEntry>> entries_;
  uint64_t lastStamp_ = 0;
  // What registrations reach the table through; declared last, so it expires first.
  std::shared_ptr<RegistryTable*> self_ = std::make_shared<RegistryTable*>(this);
};

extern GlobalObject<RegistryTable> ComponentRegistry;

// The window property that holds a library window's registry index.
inline constexpr wchar_t kRegistryIndexProperty[] = L"Fc_lbID";

// A window's registry index: the entry in use that holds it, else its "Fc_lbID"; 0 when it has
// none or is another process's.
int RegistryIndexOf(HWND window);
// A window's entry, nullptr when it is not a registered library window.
RegistryEntry* RegistryEntryOf(HWND window);
// The element of a component of a window, nullptr when it cannot be reached.
UiElement* ComponentElement(HWND window, int componentIndex);

// The index of the first released entry, 0 when none.
int FindFreeRegistryEntry();

// RegisterForm on the process's table; an empty registration when there is none.
FormRegistration RegisterForm(UiElement& form);

// Whether the component (or, for an index that names no component, the window itself) has
// a live glow effect.
bool HasGlowEffect(int registryIndex, int componentIndex);
