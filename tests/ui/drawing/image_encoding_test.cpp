#include "ui/drawing/image_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "image_samples.h"
#include "support/pixels.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/memory_stream.h"

namespace {

constexpr char kBmpFormatText[] = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
constexpr char kJpegFormatText[] = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
// GDI+'s EncoderQuality parameter.
constexpr char kQualityText[] = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
const ByteSet kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool StartsWith(const ByteSet& bytes, const ByteSet& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

uint32_t SamplePixel(int x, int y) { return x < 6 ? 0xFFC03020u : (y < 4 ? 0x80000000u : 0x00000000u); }

class EncodingTest : public testing::Test {
 protected:
  void SetUp() override {
    test::StartGdiplusForTest();
    ASSERT_EQ(source.LoadFromBytes(test::MakePng(12, 8, SamplePixel)), Gdiplus::Ok);
  }

  StreamImage source;
};

TEST_F(EncodingTest, PngIsTheDefaultAndHoldsTheImageExactly) {
  for (const std::string& format : {std::string(), std::string(kPngFormatText)}) {
    SCOPED_TRACE(format);
    LastGdipStatus = Gdiplus::GenericError;
    const ByteSet png = EncodeImage(source.GetImage(), format);
    EXPECT_EQ(LastGdipStatus, Gdiplus::Ok);
    ASSERT_TRUE(StartsWith(png, kPngSignature));
    // The file ends with its IEND chunk: nothing of the memory block follows it.
    const ByteSet iend = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(iend.rbegin(), iend.rend(), png.rbegin()));
    const test::PixelBuffer pixels = test::DecodeImage(png);
    ASSERT_EQ(pixels.width, 12);
    ASSERT_EQ(pixels.height, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) {
        const uint32_t expected = SamplePixel(x, y);
        if (expected >> 24 == 0)
          EXPECT_EQ(pixels.AlphaAt(x, y), 0) << x << "," << y;
        else
          EXPECT_EQ(pixels.At(x, y), expected) << x << "," << y;
      }
  }
}

TEST_F(EncodingTest, OtherFormatsByTheirGuidText) {
  const ByteSet bmp = EncodeImage(source.GetImage(), kBmpFormatText);
  ASSERT_GE(bmp.size(), 14u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  uint32_t fileSize = 0;
  std::memcpy(&fileSize, &bmp[2], 4);
  EXPECT_EQ(fileSize, bmp.size()) << "the file's own size, no block slack after it";

  const ByteSet jpeg = EncodeImage(source.GetImage(), kJpegFormatText);
  EXPECT_TRUE(StartsWith(jpeg, {0xFF, 0xD8}));
}

TEST_F(EncodingTest, NoEncoderOrNoImageGivesEmptyBytes) {
  std::string lowerCase(kPngFormatText);
  std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  for (const std::string& format : {lowerCase, std::string("{00000000-0000-0000-0000-000000000000}"),
                                    std::string("png")}) {
    SCOPED_TRACE(format);
    LastGdipStatus = Gdiplus::Ok;
    EXPECT_TRUE(EncodeImage(source.GetImage(), format).empty());
    EXPECT_NE(LastGdipStatus, Gdiplus::Ok);
  }
  LastGdipStatus = Gdiplus::Ok;
  EXPECT_TRUE(EncodeImage(nullptr).empty());
  EXPECT_NE(LastGdipStatus, Gdiplus::Ok);
}

TEST_F(EncodingTest, EncoderParameters) {
  // An empty list, as the controls pass it.
  EncoderParamSet none;
  EXPECT_TRUE(StartsWith(EncodeImage(source.GetImage(), kPngFormatText, &none), kPngSignature));

  // A count beyond the items tells GDI+ only of the items there are.
  EncoderParamSet quality;
  quality.Count = 5;
  quality.Items.push_back({kQualityText, 1, Gdiplus::EncoderParameterValueTypeLong, {50, 0, 0, 0}});
  EXPECT_TRUE(StartsWith(EncodeImage(source.GetImage(), kJpegFormatText, &quality), {0xFF, 0xD8}));

  // Values shorter than declared are not handed to GDI+.
  quality.Items[0].NumberOfValues = 2;
  LastGdipStatus = Gdiplus::Ok;
  EXPECT_TRUE(EncodeImage(source.GetImage(), kJpegFormatText, &quality).empty());
  EXPECT_EQ(LastGdipStatus, Gdiplus::InvalidParameter);
}

TEST_F(EncodingTest, TheInstalledEncodersIncludePng) {
  std::vector<EncoderRecord> encoders;
  const int count = ListImageEncoders(encoders);
  ASSERT_GT(count, 0);
  ASSERT_EQ(encoders.size(), static_cast<size_t>(count));
  const auto png = std::find_if(encoders.begin(), encoders.end(),
                                [](const EncoderRecord& e) { return e.FormatID == kPngFormatText; });
  ASSERT_NE(png, encoders.end());
  EXPECT_EQ(png->MimeType, "image/png");
  EXPECT_NE(png->FilenameExtension.find("PNG"), std::string::npos);
  EXPECT_EQ(png->Clsid.size(), 38u);
  EXPECT_EQ(png->SigPattern.size(), static_cast<size_t>(png->SigCount) * png->SigSize);
  EXPECT_EQ(png->SigMask.size(), png->SigPattern.size());
  EXPECT_TRUE(StartsWith(png->SigPattern, {0x89, 'P', 'N', 'G'}));

  EXPECT_EQ(FindEncoderClsid(kPngFormatText), png->Clsid);
  EXPECT_EQ(FindEncoderClsid(""), "");
  EXPECT_EQ(FindEncoderClsid("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"), "");
}

TEST(GuidTextTest, RoundTripAndRefusals) {
  const GUID png = TextToGuid(kPngFormatText);
  EXPECT_EQ(png.Data1, 0xB96B3CAFu);
  EXPECT_EQ(png.Data4[7], 0x2E);
  EXPECT_EQ(GuidToText(png), kPngFormatText);
  EXPECT_EQ(GuidToText(GUID{}), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_TRUE(IsEqualGUID(TextToGuid("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"), png)) << "either case";
  EXPECT_EQ(GuidToText(TextToGuid("{0123abcD-EF01-2345-6789-ABCDEF012345}")), "{0123ABCD-EF01-2345-6789-ABCDEF012345}");
  // Program names have class ids, but they are no GUID texts.
  for (const char* text : {"", "abc", "{B96B3CAF-0728-11D3-9D7B}", "B96B3CAF-0728-11D3-9D7B-0000F81EF32E",
                           "VBScript.RegExp", "Scripting.Dictionary", "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}x",
                           "{B96B3CAF-0728-11D3-9D7B-0000F81EF32G}", "{+96B3CAF-0728-11D3-9D7B-0000F81EF32E}",
                           "{ 96B3CAF-0728-11D3-9D7B-0000F81EF32E}", "{B96B3CAF-0728-11D39-D7B-0000F81EF32E}",
                           "(B96B3CAF-0728-11D3-9D7B-0000F81EF32E)", "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E"}) {
    SCOPED_TRACE(text);
    const GUID guid = TextToGuid(text);
    EXPECT_TRUE(IsEqualGUID(guid, GUID{}));
  }
}

TEST(WideTextTest, ProgramTextToAndFromUtf16) {
  EXPECT_EQ(AnsiToWideString("abc"), (ByteSet{0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));
  EXPECT_EQ(AnsiToWideString(""), (ByteSet{0, 0}));
  // 倒计时 is U+5012 U+8BA1 U+65F6.
  EXPECT_EQ(AnsiToWideString("倒计时"), (ByteSet{0x12, 0x50, 0xA1, 0x8B, 0xF6, 0x65, 0, 0}));

  EXPECT_EQ(WideStringToOemText(L"倒计时"), "倒计时");
  EXPECT_EQ(WideStringToOemText(L"abc"), "abc");
  EXPECT_EQ(WideStringToOemText(L""), "");
  EXPECT_EQ(WideStringToOemText(nullptr), "");
  const ByteSet wide = AnsiToWideString("图片 1");
  EXPECT_EQ(EncoderStringToText(reinterpret_cast<const wchar_t*>(wide.data())), "图片 1");
}

}  // namespace
