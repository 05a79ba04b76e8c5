#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text_samples.h"
#include "ui/controls/control_fixture.h"
#include "ui/textbox/text_box.h"
#include "ui/textbox/text_input.h"

namespace test {

// Text boxes on a hidden, registered form, measuring every character 10 pixels wide, counting
// their text-changed events.
class TextBoxFixture : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(CreateForm(true, 500, 400));
  }

  std::unique_ptr<TextBox> MakeBox(TextBoxCreateOptions options = {}) {
    auto box = std::make_unique<TextBox>();
    box->SetMeasurer(&measurer);
    box->Create(window, options);
    box->SetTextChangedHandler([this](const EventArgs&) -> intptr_t {
      ++changes;
      return 0;
    });
    return box;
  }

  // A multi-line box whose text rectangle is 100 pixels wide: 10 characters a line.
  std::unique_ptr<TextBox> MakeMultiLineBox(int height = 80) {
    return MakeBox({.place = {.width = 122, .height = height}, .multiLine = true});
  }

  FixedWidthMeasurer measurer;
  int changes = 0;
};

inline std::vector<std::wstring> Paragraphs(const TextBox& box) {
  std::vector<std::wstring> texts;
  for (const TextParagraph& paragraph : box.Document().Paragraphs()) texts.push_back(paragraph.text);
  return texts;
}

// Program text (code page 936) of a UTF-16 literal.
inline std::string Program(std::wstring_view text) { return WideToProgramText(text); }

}  // namespace test
