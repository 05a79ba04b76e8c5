#include "ui/textbox/byte_buffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

const ByteSet kSix{1, 2, 3, 4, 5, 6};

TEST(ByteBufferTest, Reads) {
  ByteBuffer file;
  file.Open();
  file.Append(kSix);
  struct Case {
    std::optional<int> offset, length;
    ByteSet expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, kSix},  // everything
      {2, std::nullopt, {}},               // an offset without a length reads nothing
      {0, 3, {1, 2, 3}},
      {-4, 2, {1, 2}},                     // below 0: the start
      {4, 10, {5, 6}},                     // no further than the end
      {9, 2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(file.Read(c.offset, c.length), c.expected);
}

TEST(ByteBufferTest, Edits) {
  ByteBuffer file;
  file.Open();
  const ByteSet tens{10, 20, 30, 40};
  file.Append(tens);
  file.DeleteRange(1, 2);
  EXPECT_EQ(file.Read(), (ByteSet{10, 40}));
  file.Insert(0, ByteSet{7});
  EXPECT_EQ(file.Read(), (ByteSet{7, 10, 40}));
  file.Insert(99, ByteSet{8});
  EXPECT_EQ(file.Read(), (ByteSet{7, 10, 40, 8}));
  file.DeleteRange(2, 50);
  EXPECT_EQ(file.Read(), (ByteSet{7, 10}));
  file.ReplaceContent(kSix);
  EXPECT_EQ(file.GetLength(), 6);
  file.Clear();
  EXPECT_EQ(file.GetLength(), 0);
}

// One owner per buffer: a moved-from or unopened buffer holds nothing and takes nothing.
TEST(ByteBufferTest, OwnsItsBuffer) {
  ByteBuffer unopened;
  unopened.Append(kSix);
  EXPECT_EQ(unopened.GetLength(), 0);

  ByteBuffer first;
  first.Open();
  first.Append(kSix);
  ByteBuffer second = std::move(first);
  EXPECT_EQ(second.Read(), kSix);
  EXPECT_FALSE(first.IsOpen());
  first.Append(kSix);
  EXPECT_EQ(first.GetLength(), 0);
  second.Open();
  EXPECT_EQ(second.GetLength(), 0) << "opening again starts empty";
}

}  // namespace
