#include <gtest/gtest.h>

#include "net/payload_coding.h"

namespace {

std::string AsText(const ByteSet& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Rc4, MatchesThePublishedVectors) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipherHex;
  } vectors[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(EncryptPayload(v.plain, v.key), v.cipherHex) << v.key;
    EXPECT_EQ(DecryptPayload(v.cipherHex, v.key), v.plain) << v.key;
  }
  // The first key-stream bytes of the 40-bit key 0102030405 (RFC 6229, offset 0).
  const ByteSet stream = Rc4Crypt(std::string(16, '\0'), "\x01\x02\x03\x04\x05");
  EXPECT_EQ(BytesToHex(AsText(stream)), "B2396305F03DC027CCC3524A0A1118A8");
}

TEST(Rc4, TheKeyScheduleOfAnEmptyKeyIsTheIdentity) {
  const auto state = Rc4KeySchedule("");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(state[i], i);
  EXPECT_EQ(EncryptPayload("clear", ""), "clear");
  EXPECT_EQ(DecryptPayload("clear", ""), "clear");
  EXPECT_EQ(EncryptPayload("", "key"), "");
}

TEST(Hex, RoundTripsAndRefusesWhatIsNotHex) {
  EXPECT_EQ(BytesToHex("\x0F\xA0"), "0FA0");
  EXPECT_EQ(HexToBytes("0f a0"), (ByteSet{0x0F, 0xA0}));
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(AsText(*HexToBytes(BytesToHex(all))), all);
  EXPECT_EQ(HexToBytes(""), ByteSet{});
  for (const char* bad : {"0g", "0FA", "0x0F", "０Ｆ", "0F\n"}) {
    EXPECT_FALSE(HexToBytes(bad).has_value()) << bad;
    EXPECT_EQ(DecryptPayload(bad, "key"), "") << bad;
  }
}

TEST(HexToNumber, ReadsUpToSixtyThreeBits) {
  EXPECT_EQ(HexToNumber("ff"), 255);
  EXPECT_EQ(HexToNumber("7FFFFFFFFFFFFFFF"), INT64_MAX);
  EXPECT_FALSE(HexToNumber("8000000000000000"));
  EXPECT_FALSE(HexToNumber("10000000000000000"));
  EXPECT_FALSE(HexToNumber(""));
  EXPECT_FALSE(HexToNumber("1z"));
}

}  // namespace
