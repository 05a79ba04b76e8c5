#include <gtest/gtest.h>

#include <string>

#include "app/shell/files.h"

namespace {

TEST(Files, WholeFilesReadUpToTheLargestSizeAsked) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string path = FromWide(temp) + "整个文件" + std::to_string(GetCurrentProcessId()) + ".bin";
  const ByteSet bytes = {1, 2, 3, 4, 5};
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_EQ(ReadWholeFile(path, 5), bytes) << "exactly the largest size";
  EXPECT_EQ(ReadWholeFile(path, 4), std::nullopt) << "one byte over";
  DeleteFileW(ToWide(path).c_str());
  EXPECT_EQ(ReadWholeFile(path), std::nullopt) << "gone";
  EXPECT_EQ(ReadWholeFile(""), std::nullopt);
}

}  // namespace
