#include "ui/core/ini_document.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/test_windows.h"
#include "ui/core/large_ini_samples.h"

namespace {

using Bytes = IniDocument::Bytes;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

IniDocument Parsed(const std::string& text) {
  IniDocument document;
  document.ParseText(ToBytes(text));
  return document;
}

std::wstring Wide(const std::string& gbk) {
  std::wstring wide(gbk.size(), L'\0');
  wide.resize(static_cast<size_t>(
      MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

std::string Gbk(const std::wstring& wide) {
  std::string gbk(wide.size() * 2, '\0');
  gbk.resize(static_cast<size_t>(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(),
                                                     static_cast<int>(gbk.size()), nullptr, nullptr)));
  return gbk;
}

// A folder of its own under the temporary folder, with a Chinese name so that every path
// the document opens has to go through code page 936.
class IniFiles : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = Gbk(temp) + "配置测试" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(Wide(folder_).c_str(), nullptr));
  }
  void TearDown() override {
    WIN32_FIND_DATAW entry;
    const std::wstring folder = Wide(folder_);
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::string PathOf(const std::string& name) const { return folder_ + "\\" + name; }

  static void Write(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }

  static std::string Read(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    return text;
  }

  std::string folder_;
};

TEST(IniDocumentParse, QuirksOfTheTextForm) {
  struct Case {
    const char* what;
    std::string input;
    bool result;
    std::string text;  // the document's text form afterwards
  };
  const std::string before = "[旧]\r\nx=1\r\n";
  const Case cases[] = {
      {"spaces around the line, the brackets and the key; the value keeps its leading ones",
       "  [设置]  \r\n  键名  =  值 \r\n", true, "[设置]\r\n键名=  值\r\n"},
      {"full-width spaces are trimmed like spaces", "　[设置]　\r\n　键　=值　　\r\n", true, "[设置]\r\n键=值\r\n"},
      {"pairs before any section and lines beginning with = are dropped", "a=1\r\n=2\r\n[s]\r\nb=3\r\n", true,
       "[s]\r\nb=3\r\n"},
      {"a section line loses its first and last character, bracket or not", "[ab\r\nk=v\r\n", true, "[a]\r\nk=v\r\n"},
      {"the last character is a whole double-byte character", "[ab名\r\nk=v\r\n", true, "[ab]\r\nk=v\r\n"},
      {"sections without pairs disappear", "[空]\r\n[s]\r\nk=v\r\n", true, "[s]\r\nk=v\r\n"},
      {"repeated sections merge and a repeated key keeps the later value",
       "[s]\r\nk=1\r\n[t]\r\nx=0\r\n[s]\r\nk=2\r\nm=3\r\n", true, "[s]\r\nk=2\r\nm=3\r\n[t]\r\nx=0\r\n"},
      {"escaped line breaks stay escaped", "[s]\r\nk=a{\\r\\n}b\r\n", true, "[s]\r\nk=a{\\r\\n}b\r\n"},
      {"the value runs from the first = to the end", "[s]\r\nk=a=b\r\n", true, "[s]\r\nk=a=b\r\n"},
      {"a last line without a line break", "[s]\r\nk=v", true, "[s]\r\nk=v\r\n"},
      {"lines that are neither section nor pair are skipped", "[s]\r\njunk\r\nk=v\r\n", true, "[s]\r\nk=v\r\n"},
      {"a single line break empties the document", "\r\n", true, ""},
      {"empty bytes change nothing", "", false, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniDocument document = Parsed(before);
    EXPECT_EQ(document.ParseText(ToBytes(c.input)), c.result);
    EXPECT_EQ(ToText(document.ToBytes()), c.text);
  }
}

TEST(IniDocumentParse, KeepsWindowsAliveWhileParsing) {
  int delivered = 0;
  test::TestWindow window(100, 100, WS_POPUP, 0, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    ++delivered;
    return 0;
  });
  PostMessageW(window.hwnd(), WM_APP, 0, 0);
  IniDocument document;
  EXPECT_TRUE(document.LoadBytes(ToBytes("[s]\r\nk=v\r\n")));
  EXPECT_EQ(delivered, 1);
}

TEST(IniDocument, StoresLineBreaksEscapedAndGivesThemBack) {
  IniDocument document;
  EXPECT_TRUE(document.SetValue("标题", "行", "第一\r\n第二"));
  EXPECT_TRUE(document.SetValue("标题", "其他", "x"));
  EXPECT_TRUE(document.SetValue("标题", "行", "第一\r\n第三"));  // replaced in place
  EXPECT_EQ(ToText(document.ToBytes()), "[标题]\r\n行=第一{\\r\\n}第三\r\n其他=x\r\n");
  EXPECT_EQ(document.GetValue("标题", "行"), "第一\r\n第三");

  std::vector<IniPair> pairs;
  ASSERT_EQ(document.GetSectionEntries("标题", pairs), 2);
  EXPECT_EQ(pairs[0].value, "第一{\\r\\n}第三");
  EXPECT_EQ(document.FindKeyByValue("标题", "第一{\\r\\n}第三"), "行");
  EXPECT_EQ(document.FindKeyByValue("标题", "第一\r\n第三"), "");

  // The text form reads back to the same document.
  IniDocument copy = Parsed(ToText(document.ToBytes()));
  EXPECT_EQ(copy.GetValue("标题", "行"), "第一\r\n第三");

  EXPECT_EQ(IniDocument::EscapeValue("a\r\nb\nc\r"), "a{\\r\\n}b\nc\r");
  EXPECT_EQ(IniDocument::UnescapeValue("{\\r\\n}x{\\r\\n}"), "\r\nx\r\n");
}

TEST(IniDocument, RefusesEmptyNamesAndAnswersDefaults) {
  IniDocument document;
  EXPECT_FALSE(document.SetValue("", "k", "v"));
  EXPECT_FALSE(document.SetValue("s", "", "v"));
  EXPECT_FALSE(document.HasSections());
  EXPECT_EQ(document.GetValue("", "k", "默认"), "默认");
  EXPECT_EQ(document.GetValue("s", "k", "默认"), "默认");
  EXPECT_EQ(document.GetNumber("s", "k", -7), -7);
  EXPECT_TRUE(document.GetBool("s", "k", true));
  EXPECT_EQ(document.GetFileValue("s", "k", ToBytes("dflt")), ToBytes("dflt"));
}

TEST(IniDocument, ReadsNumbersCutTowardZero) {
  struct Case {
    const char* value;
    int32_t number;
  };
  const Case cases[] = {{"3.9", 3},        {"-3.9", -3},         {"-0.5", 0},          {"12abc", 12},
                        {"abc", 0},        {"", 0},              {"  7", 7},           {"+5", 5},
                        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"0x1F", 0}, {"１２", 0}};
  IniDocument document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    document.SetValue("数", "k", c.value);
    EXPECT_EQ(document.GetNumber("数", "k", 42), c.number);
  }
  EXPECT_EQ(document.GetNumber("数", "missing", 42), 42);
}

TEST(IniDocument, TheLastKeyNumberIsTheKeyReadAsANumberFoundOrNot) {
  IniDocument document = Parsed("[s]\r\n12=a\r\n-4.5=b\r\nname=c\r\n");
  EXPECT_EQ(document.GetLastKeyNumber(), 0);
  document.GetNumber("s", "12");
  EXPECT_EQ(document.GetLastKeyNumber(), 12);
  document.GetNumber("nowhere", "31");
  EXPECT_EQ(document.GetLastKeyNumber(), 31);
  document.GetBool("s", "-4.5");
  EXPECT_EQ(document.GetLastKeyNumber(), -4);
  document.GetFileValue("s", "77");
  EXPECT_EQ(document.GetLastKeyNumber(), 77);
  document.GetValue("s", "12");  // plain reads leave it alone
  EXPECT_EQ(document.GetLastKeyNumber(), 77);
  document.GetNumber("s", "name");
  EXPECT_EQ(document.GetLastKeyNumber(), 0);

  std::vector<int32_t> numbers{99};
  EXPECT_EQ(document.GetKeyNumbers("s", numbers), 3);
  EXPECT_EQ(numbers, (std::vector<int32_t>{12, -4, 0}));
}

TEST(IniDocument, TrueTextIsExactlyZhenOrOne) {
  struct Case {
    const char* text;
    bool result;
  };
  const Case cases[] = {{"真", true}, {"1", true},  {"假", false}, {"TRUE", false},
                        {"", false},  {"0", false}, {" 1", false}, {"真 ", false}};
  IniDocument document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsTrueText(c.text), c.result);
    document.SetValue("s", "k", c.text);
    EXPECT_EQ(document.GetBool("s", "k", !c.result), c.result);
  }
}

TEST(IniDocument, DeleteRules) {
  IniDocument document = Parsed("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
  EXPECT_FALSE(document.Delete(""));
  EXPECT_FALSE(document.Delete("", "x"));
  EXPECT_TRUE(document.Delete("nowhere"));
  EXPECT_TRUE(document.Delete("a", "nothing"));
  EXPECT_TRUE(document.Delete("a", "x"));
  EXPECT_EQ(ToText(document.ToBytes()), "[a]\r\ny=2\r\n[b]\r\nz=3\r\n");
  EXPECT_TRUE(document.Delete("a", "y"));  // the section stays, empty
  EXPECT_EQ(ToText(document.ToBytes()), "[a]\r\n[b]\r\nz=3\r\n");
  EXPECT_TRUE(document.Delete("a"));
  EXPECT_EQ(ToText(document.ToBytes()), "[b]\r\nz=3\r\n");
  document.Clear();
  EXPECT_FALSE(document.HasSections());
}

TEST(IniDocument, ListsSectionsAndKeys) {
  IniDocument document = Parsed("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
  std::vector<std::string> names{"untouched"};
  EXPECT_EQ(document.GetKeyNames("", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"untouched"});
  EXPECT_EQ(document.GetKeyNames("a", names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(document.GetKeyNames("nowhere", names), 0);
  EXPECT_TRUE(names.empty());

  EXPECT_EQ(document.GetSectionNames(), 2);
  EXPECT_EQ(document.GetSectionNames(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

  EXPECT_EQ(document.GetSectionEntries(), 2);
  EXPECT_EQ(document.GetSectionEntries("b"), 1);
  EXPECT_EQ(document.GetSectionEntries("nowhere"), 0);
  std::vector<IniPair> pairs{{"old", "old"}};
  EXPECT_EQ(document.GetSectionEntries("nowhere", pairs), 0);
  EXPECT_TRUE(pairs.empty());

  EXPECT_TRUE(document.HasSection("a"));
  EXPECT_FALSE(document.HasSection("A"));  // names are case-sensitive
  EXPECT_EQ(document.FindKeyByValue("a", "2"), "y");
  EXPECT_EQ(document.FindKeyByValue("a", "3"), "");
}

TEST(IniDocument, CopiesAreDeep) {
  IniDocument original = Parsed("[s]\r\nk=1\r\n");
  IniDocument copy = original;
  copy.SetValue("s", "k", "2");
  EXPECT_EQ(original.GetValue("s", "k"), "1");
  EXPECT_EQ(copy.GetValue("s", "k"), "2");
  original = copy;
  copy.Clear();
  EXPECT_EQ(original.GetValue("s", "k"), "2");
}

TEST_F(IniFiles, ALoadedDocumentThatRemembersItsFileSavesItOnDestruction) {
  const std::string path = PathOf("设置.ini");
  Write(path, "  [节]  \r\n键 = 值\r\n");
  {
    IniDocument document;
    ASSERT_TRUE(document.LoadFile(path, true));
    EXPECT_EQ(document.GetValue("节", "键"), " 值");
    Write(path, "changed behind its back");
  }
  EXPECT_EQ(Read(path), "[节]\r\n键= 值\r\n");
  // The name really is the Chinese one, not its bytes read in another code page.
  EXPECT_NE(GetFileAttributesW((Wide(folder_) + L"\\设置.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(IniFiles, OnlyARememberedFileIsSaved) {
  const std::string path = PathOf("a.ini");
  Write(path, "[s]\r\nk=v\r\n");
  {
    IniDocument document;
    ASSERT_TRUE(document.LoadFile(path, true));
    ASSERT_TRUE(document.LoadFile(path));  // forgets the path again
    document.SetValue("s", "k", "new");
  }
  EXPECT_EQ(Read(path), "[s]\r\nk=v\r\n");

  IniDocument document = Parsed("[keep]\r\nx=1\r\n");
  EXPECT_FALSE(document.LoadFile(PathOf("missing.ini"), true));
  EXPECT_EQ(document.GetValue("keep", "x"), "1");
  EXPECT_FALSE(document.SaveFile(""));
  EXPECT_TRUE(document.SaveFile(PathOf("b.ini")));
  EXPECT_EQ(Read(PathOf("b.ini")), "[keep]\r\nx=1\r\n");
}

TEST_F(IniFiles, AClosedOrMovedFromDocumentDoesNotSaveAgain) {
  const std::string path = PathOf("c.ini");
  Write(path, "[s]\r\nk=v\r\n");
  {
    IniDocument document;
    ASSERT_TRUE(document.LoadFile(path, true));
    document.Close();
    EXPECT_EQ(Read(path), "[s]\r\nk=v\r\n");
    EXPECT_FALSE(document.HasSections());
    Write(path, "[other]\r\nx=1\r\n");
  }
  EXPECT_EQ(Read(path), "[other]\r\nx=1\r\n");

  {
    IniDocument moved;
    {
      IniDocument document;
      ASSERT_TRUE(document.LoadFile(path, true));
      moved = std::move(document);
    }
    EXPECT_EQ(Read(path), "[other]\r\nx=1\r\n");
    moved.SetValue("other", "x", "2");
  }
  EXPECT_EQ(Read(path), "[other]\r\nx=2\r\n");
}

// Files of about a megabyte in the shapes that used to take half a minute to load (a
// lookup per key that walked the lists, a message pump per line). Each loads, keeps what
// it should, and comes back the same after a save and a load.
TEST_F(IniFiles, LargeFilesLoadWhole) {
  struct Case {
    const char* what;
    std::string input;
    std::optional<std::string> text;  // the text form afterwards, where it is simply told
    std::function<void(const IniDocument&)> check;
  };
  const auto count = [](const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
  };
  const auto keyCount = [](const IniDocument& document, const std::string& section) {
    std::vector<std::string> names;
    return document.GetKeyNames(section, names);
  };

  const std::string manyKeys = test::ManyKeysIni();
  const int keys = count(manyKeys, "\r\n") - 1;
  const std::string manySections = test::ManySectionsIni();
  const int sections = count(manySections, "[");
  const std::string repeated = test::RepeatedNamesIni();
  const int mentions = count(repeated, "[");
  const std::string loneLeads = test::LoneLeadBytesIni();
  const int leadKeys = count(loneLeads, "\r\n") - 1;
  std::string leadText = "[节]\r\n" + loneLeads.substr(loneLeads.find("\r\n") + 2);
  leadText.resize(leadText.rfind("\r\n") + 2);
  const std::string longValue(test::kLargeIniBytes, 'x');
  const std::string longName = test::LongSectionNameIni();
  const std::string longNameSection = longName.substr(1, longName.find(']') - 1);
  std::string valueWithLoneEnds = "[s]\r\nk=";
  while (valueWithLoneEnds.size() < test::kLargeIniBytes) valueWithLoneEnds += "a\rb\n";

  const Case cases[] = {
      {"empty lines", test::EmptyLinesIni(), "", [](const IniDocument&) {}},
      {"87 thousand keys in one section", manyKeys, manyKeys,
       [&](const IniDocument& document) {
         EXPECT_GT(keys, 87000);
         EXPECT_EQ(keyCount(document, "键"), keys);
         EXPECT_EQ(document.GetValue("键", "k0"), "0");
         EXPECT_EQ(document.GetValue("键", "k" + std::to_string(keys - 1)), std::to_string((keys - 1) % 1000));
         EXPECT_EQ(document.GetValue("键", "K0", "none"), "none");
       }},
      {"48 thousand sections", manySections, manySections,
       [&](const IniDocument& document) {
         EXPECT_GT(sections, 48000);
         EXPECT_EQ(document.GetSectionNames(), sections);
         EXPECT_EQ(document.GetValue("节" + std::to_string(sections / 2), "k"), std::to_string(sections / 2));
       }},
      {"the same sections and keys again and again: first mention places, last value wins", repeated, std::nullopt,
       [&](const IniDocument& document) {
         EXPECT_EQ(document.GetSectionNames(), 1000);
         std::vector<std::string> names;
         EXPECT_EQ(document.GetKeyNames("s7", names), 3);
         EXPECT_EQ(names, (std::vector<std::string>{"k1", "k2", "k0"}));
         int last[3] = {};
         for (int i = 7; i < mentions; i += 1000) last[i % 3] = i;
         for (int key = 0; key < 3; ++key) EXPECT_EQ(document.GetValue("s7", "k" + std::to_string(key)), std::to_string(last[key]));
       }},
      {"binary junk", test::BinaryJunkIni(), std::nullopt,
       [](const IniDocument& document) {
         EXPECT_GT(document.GetSectionNames(), 100);
         std::vector<std::string> names;
         document.GetSectionNames(names);
         for (const std::string& name : names) {
           std::vector<IniPair> pairs;
           ASSERT_GT(document.GetSectionEntries(name, pairs), 0);
           // Every pair is found again by its name, with its own value.
           for (const IniPair& pair : pairs)
             ASSERT_EQ(document.GetValue(name, pair.key), IniDocument::UnescapeValue(pair.value));
         }
       }},
      {"lead bytes without their trail byte", loneLeads, leadText,
       [&](const IniDocument& document) {
         EXPECT_EQ(keyCount(document, "节"), leadKeys);
         EXPECT_EQ(document.GetValue("节", "\xFE" "0\x81"), "\x81");
       }},
      {"one long value without a final line break", test::NoFinalLineBreakIni(), "[s]\r\nk=" + longValue + "\r\n",
       [&](const IniDocument& document) { EXPECT_EQ(document.GetValue("s", "k"), longValue); }},
      {"carriage returns and line feeds alone break no line: one section line", test::LoneLineEndsIni(), "",
       [](const IniDocument&) {}},
      {"a half-megabyte section name over thirty thousand keys", longName, longName,
       [&](const IniDocument& document) {
         EXPECT_EQ(keyCount(document, longNameSection), count(longName, "\r\n") - 1);
         EXPECT_EQ(document.GetValue(longNameSection, "k0"), "1");
       }},
      {"carriage returns and line feeds alone in a value", valueWithLoneEnds, valueWithLoneEnds + "\r\n",
       [](const IniDocument& document) { EXPECT_EQ(document.GetValue("s", "k").substr(0, 4), "a\rb\n"); }},
  };

  const std::string path = PathOf("大.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniDocument document;
    ASSERT_TRUE(document.LoadBytes(ToBytes(c.input)));
    const std::string text = ToText(document.ToBytes());
    if (c.text) {
      EXPECT_EQ(text, *c.text);
    }
    c.check(document);

    ASSERT_TRUE(document.SaveFile(path));
    IniDocument reloaded;
    EXPECT_EQ(reloaded.LoadFile(path), !text.empty());
    EXPECT_EQ(ToText(reloaded.ToBytes()), text);
    c.check(reloaded);
  }
}

TEST_F(IniFiles, FileValuesWriteTheirBytesAndStoreThePath) {
  const std::string path = PathOf("铃声.bin");
  const Bytes data{0, 1, 2, 0xFF, '\r', '\n'};
  IniDocument document;
  ASSERT_TRUE(document.SetFileValue("文件", "声音", data, path));
  EXPECT_EQ(document.GetValue("文件", "声音"), path);
  EXPECT_EQ(document.GetFileValue("文件", "声音"), data);

  DeleteFileW(Wide(path).c_str());
  EXPECT_EQ(document.GetFileValue("文件", "声音", ToBytes("dflt")), ToBytes("dflt"));
}

TEST_F(IniFiles, AFailedFileWriteStoresNothing) {
  IniDocument document;
  document.SetValue("文件", "声音", "before");
  EXPECT_FALSE(document.SetFileValue("文件", "声音", ToBytes("x"), PathOf("no such folder\\x.bin")));
  EXPECT_FALSE(document.SetFileValue("文件", "新", ToBytes("x"), PathOf("no such folder\\x.bin")));
  EXPECT_FALSE(document.SetFileValue("文件", "新", ToBytes("x"), ""));
  EXPECT_FALSE(document.SetFileValue("", "k", ToBytes("x"), PathOf("x.bin")));
  EXPECT_EQ(document.GetValue("文件", "声音"), "before");
  std::vector<std::string> keys;
  EXPECT_EQ(document.GetKeyNames("文件", keys), 1);
  EXPECT_EQ(Read(PathOf("x.bin")), "<missing>");
}

}  // namespace
