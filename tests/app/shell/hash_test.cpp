#include <gtest/gtest.h>

#include "app/shell/hash.h"

namespace {

TEST(Md5Hex, AgreesWithTheReferenceVectors) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5Hex, UpperCaseAndSixteenDigitForms) {
  EXPECT_EQ(Md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5Hex("abc", false, true), "3cd24fb0d6963f7d");
  EXPECT_EQ(Md5Hex("abc", true, true), "3CD24FB0D6963F7D");
  EXPECT_EQ(Md5Hex("", false, true), "8f00b204e9800998");
}

TEST(Md5Hex, HashesTheBytesOfProgramText) {
  // Digests of the GBK bytes, not of the UTF-8 spelling (that of the first would be f5404b63...).
  EXPECT_EQ(Md5Hex("你懒得输入，我就写死，略略"), "917b41c1b5ace220c8b4dcacd5857727");
  EXPECT_EQ(Md5Hex("\xC4\xE3\xC0\xC1\xB5\xC3"), "1d21ce28caada231ea4b2ae5a8a21199") << "你懒得, spelt as bytes";
  EXPECT_EQ(Md5Hex(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b") << "a NUL ends nothing";
}

TEST(HashHex, OtherAlgorithmsAndFailures) {
  EXPECT_EQ(HashHex("abc", CALG_SHA1, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(HashHex("abc", CALG_RC4, 16), "");  // a cipher, not a hash
  EXPECT_EQ(HashHex("abc", ALG_CLASS_HASH | ALG_TYPE_ANY | 0x3F, 16), "");  // no such hash
  EXPECT_EQ(HashHex("abc", CALG_MD5, 8), "");   // the digest does not fit
  EXPECT_EQ(HashHex("abc", CALG_MD5, 0), "");
}

}  // namespace
