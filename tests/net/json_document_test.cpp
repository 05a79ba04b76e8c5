#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "net/json_document.h"
#include "net/json_value.h"

namespace {

// What reading a path of a parsed text gives: its type, text and JSON.
struct ReadCase {
  const char* json;
  const char* path;
  JsonValueType type;
  const char* text;
  const char* asJson;
};

TEST(JsonDocument, ReadsPathsAsTheScriptEngineWouldPrintThem) {
  const ReadCase cases[] = {
      {R"({"code":200,"msg":"ok"})", "code", JsonValueType::Number, "200", "200"},
      {R"({"code":"200","msg":"ok"})", "code", JsonValueType::Text, "200", "\"200\""},
      {R"({"code":200,"msg":"ok"})", "msg", JsonValueType::Text, "ok", "\"ok\""},
      {R"({"code":200,"msg":"ok"})", "msg['x']", JsonValueType::Missing, "", ""},
      {R"({"msg":{"app_bb":"2.02","app_nurl":"https://x/y.exe"}})", "msg['app_bb']", JsonValueType::Text, "2.02", "\"2.02\""},
      {R"({"msg":{"app_bb":2.1}})", "msg['app_bb']", JsonValueType::Number, "2.1", "2.1"},
      {R"({"msg":{"app_bb":2.10}})", "msg.app_bb", JsonValueType::Number, "2.1", "2.1"},
      {R"({"a":1.5})", "a", JsonValueType::Number, "1.5", "1.5"},
      {R"({"a":[]})", "a", JsonValueType::Array, "", "[]"},
      {R"({"a":{}})", "a", JsonValueType::Object, "[object Object]", "{}"},
      {R"({"a":true,"b":false})", "a", JsonValueType::Boolean, "true", "true"},
      {R"({"a":null})", "a", JsonValueType::Missing, "", "null"},
      {R"({"a":[1,"x",null,[2,[3]],{"b":1},true]})", "a", JsonValueType::Array, "1,x,,2,3,[object Object],true",
       R"([1,"x",null,[2,[3]],{"b":1},true])"},
      {R"({"a":[10,20,30]})", "a[2]", JsonValueType::Number, "30", "30"},
      {R"({"a":[10,20,30]})", "a['1']", JsonValueType::Number, "20", "20"},
      {R"({"a":[10,20,30]})", "a[3]", JsonValueType::Missing, "", ""},
      {R"([{"x":"first"}])", "[0].x", JsonValueType::Text, "first", "\"first\""},
      {R"({"x":5})", "da.x", JsonValueType::Number, "5", "5"},
      {R"({"da":{"x":6}})", "da.x", JsonValueType::Number, "6", "6"},
      {R"({"1":"one"})", "[1]", JsonValueType::Text, "one", "\"one\""},
      {R"({"a b":"s"})", "['a b']", JsonValueType::Text, "s", "\"s\""},
      {R"({"q":"it's \"x\" \\ \u4e2d\n"})", "q", JsonValueType::Text, "it's \"x\" \\ 中\n", R"("it's \"x\" \\ 中\n")"},
      // Characters the code page cannot hold: its default character as text, escapes in JSON.
      {R"({"e":"\u00e9\u0e01"})", "e", JsonValueType::Text, "é?", R"("é\u0e01")"},
      {R"({"e":"\ud83d\ude00\udc00"})", "e", JsonValueType::Text, nullptr, R"("\ud83d\ude00\udc00")"},
      {R"({"中文":"值"})", "中文", JsonValueType::Text, "值", "\"值\""},
      {"  {\"a\" : [ 1 , 2 ] }  ", "a", JsonValueType::Array, "1,2", "[1,2]"},
      {R"({"a":1,"a":2})", "a", JsonValueType::Number, "2", "2"},
      {R"({"a":1})", "", JsonValueType::Object, "[object Object]", R"({"a":1})"},
      {R"({"a":1})", "a..b", JsonValueType::Missing, "", ""},
      {R"({"a":[1]})", "a[01]", JsonValueType::Missing, "", ""},
      {R"({"a":"x"})", "a.b", JsonValueType::Missing, "", ""},
  };
  for (const ReadCase& c : cases) {
    JsonDocument document;
    ASSERT_TRUE(document.Parse(c.json)) << c.json;
    EXPECT_EQ(document.GetType(c.path), c.type) << c.json << " " << c.path;
    if (c.text) {
      EXPECT_EQ(document.GetText(c.path), c.text) << c.json << " " << c.path;
    }
    EXPECT_EQ(document.GetText(c.path, true), c.asJson) << c.json << " " << c.path;
  }
}

TEST(JsonDocument, NumbersAreWrittenInTheScriptEnginesShortestForm) {
  const struct {
    const char* json;
    const char* text;
  } cases[] = {
      {"0", "0"},          {"-0", "0"},           {"1e21", "1e+21"},      {"1e20", "100000000000000000000"},
      {"0.000001", "0.000001"}, {"1e-7", "1e-7"}, {"1.5e-7", "1.5e-7"},   {"123.456", "123.456"},
      {"0.1", "0.1"},      {"-2.5E3", "-2500"},   {"1e400", "Infinity"},  {"-1e400", "-Infinity"},
      {"1e-400", "0"},     {"9007199254740993", "9007199254740992"},    {"5e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    JsonDocument document;
    ASSERT_TRUE(document.Parse(std::string("[") + c.json + "]")) << c.json;
    EXPECT_EQ(document.GetText("[0]"), c.text) << c.json;
  }
  EXPECT_EQ(JsNumberText(NAN), "NaN");
  JsonDocument infinite;
  infinite.Parse("[1e400]");
  EXPECT_EQ(infinite.ToText(), "[null]");
}

TEST(JsonDocument, MalformedRepliesGiveFalseAndEmptyResults) {
  const char* const malformed[] = {
      "", "null", " null ", "{", "}", "{\"a\":}", "{\"a\" 1}", "{'a':1}", "{a:1}", "[1,]", "[,1]", "{\"a\":1,}",
      "01", "1.", ".5", "+1", "0x10", "1e", "--1", "NaN", "Infinity", "tru", "truex", "\"a", "\"\\x\"", "\"\\u12g4\"",
      "\"tab\there\"", "[1] [2]", "{\"a\":1}x", "\xEF\xBB\xBF{}", "<html>502 Bad Gateway</html>", "\x81",
      "{\"code\":200", "[[[[[[[[[[",
  };
  for (const char* text : malformed) {
    JsonDocument document;
    EXPECT_FALSE(document.Parse(text)) << text;
    EXPECT_EQ(document.GetText("code"), "") << text;
    EXPECT_EQ(document.GetText("msg['app_bb']"), "") << text;
    EXPECT_EQ(document.GetType(""), JsonValueType::Missing) << text;
    EXPECT_EQ(document.GetArrayCount(), 0) << text;
    EXPECT_EQ(document.GetNumber("code"), 0) << text;
    EXPECT_EQ(document.ToText(), "null") << text;
  }
}

// A lead byte followed by a byte that cannot end its character (a quote, a comma) leaves a
// text that is not of the code page: refused, as a strict reader refuses it, where the
// system's conversion would take the quote into the character and read another document. A
// trail byte that looks like a backslash or a bracket belongs to its character.
TEST(JsonDocument, ALeadByteTakesNoQuoteIntoItsCharacter) {
  const struct {
    const char* json;
    const char* item;  // the first item's text, where the text parses
  } cases[] = {
      {"[\"\xA4\"\"]", nullptr},                  // with the quote taken: ["?"]
      {"{\"0\xA4\"\":1,\"1\xA4\"\":1}", nullptr},  // {"0?":1,"1?":1}
      {"[\"\xA4\",\"\xA4\"]", nullptr},
      {"[\"\xA4\xA4\"]", "\xA4\xA4"},
      {"[\"\x81\\\"]", "\x81\\"},
      {"[\"\x81[\",\"\x81]\"]", "\x81["},
  };
  for (const auto& c : cases) {
    JsonDocument document;
    EXPECT_EQ(document.Parse(c.json), c.item != nullptr) << document.ToText();
    EXPECT_EQ(document.GetText("[0]"), c.item ? c.item : "") << document.ToText();
    JsonDocument merged;
    EXPECT_EQ(merged.SetMember("list", c.json, true), c.item != nullptr) << merged.ToText();
  }
}

// "À" and "¹" have no character in the code page; a look-alike ("à", "1") would name another
// member or read as a number.
TEST(JsonDocument, ACharacterTheCodePageLacksIsItsDefaultCharacterNeverALookAlike) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"({"\u00c0":"\u00c0","à":"\u00b9","list":["\u00c0"]})"));
  std::vector<std::string> names;
  document.GetMemberNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"?", "à", "list"}));
  EXPECT_EQ(document.GetText("['à']"), "?");
  EXPECT_EQ(document.GetNumber("['à']"), 0);
  EXPECT_EQ(document.GetArrayItemText(0, "list"), "?");
  EXPECT_EQ(document.GetText("list"), "?");
  EXPECT_EQ(document.ToText(), R"({"\u00c0":"\u00c0","à":"\u00b9","list":["\u00c0"]})");
}

TEST(JsonDocument, RefusesNestingPastItsDepthWithoutExhaustingTheStack) {
  JsonDocument document;
  EXPECT_TRUE(document.Parse(std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']')));
  EXPECT_FALSE(document.Parse(std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']')));
  EXPECT_FALSE(document.Parse(std::string(1 << 20, '[')));
}

TEST(JsonDocument, WritesTextsNumbersAndRawValuesAtPaths) {
  JsonDocument document;
  EXPECT_TRUE(document.SetMember("path", "C:\\dir\\新 'q' \"d\"\r\n"));
  EXPECT_EQ(document.GetText("path"), "C:\\dir\\新 'q' \"d\"\r\n");
  EXPECT_EQ(document.ToText(), R"({"path":"C:\\dir\\新 'q' \"d\"\r\n"})");
  JsonDocument reread;
  ASSERT_TRUE(reread.Parse(document.ToText()));
  EXPECT_EQ(reread.GetText("path"), document.GetText("path"));

  EXPECT_TRUE(document.SetNumber("n", 2.5));
  EXPECT_TRUE(document.SetRaw("list", "[1,2,3]"));
  EXPECT_FALSE(document.SetRaw("list", "[1,2"));
  EXPECT_FALSE(document.SetMember("missing.child", "x"));
  EXPECT_TRUE(document.SetMember("obj", "", true));
  EXPECT_EQ(document.GetType("obj"), JsonValueType::Object);
  EXPECT_TRUE(document.SetMember("obj", R"({"a":1,"inner":{"b":2}})", true));
  EXPECT_TRUE(document.SetMember("obj", R"({"a":5,"inner":{"c":3},"d":[1]})", true));
  EXPECT_EQ(document.GetJson("obj"), R"({"a":5,"inner":{"b":2,"c":3},"d":[1]})");
  EXPECT_TRUE(document.SetMember("list", "[4]", true));
  EXPECT_EQ(document.GetJson("list"), "[1,2,3,4]");
  EXPECT_EQ(document.GetNumber("n"), 2.5);
  EXPECT_TRUE(document.SetMember("t", " 42 "));
  EXPECT_EQ(document.GetNumber("t"), 42);
  EXPECT_TRUE(document.DeleteMember("t"));
  EXPECT_EQ(document.GetType("t"), JsonValueType::Missing);

  std::vector<std::string> names;
  EXPECT_EQ(document.GetMemberNames(names), 4);
  EXPECT_EQ(names, (std::vector<std::string>{"path", "n", "list", "obj"}));
  EXPECT_EQ(document.GetMemberNames(names, "list"), 0);
  EXPECT_TRUE(names.empty());
  document.Clear();
  EXPECT_EQ(document.ToText(), "{}");
}

TEST(JsonDocument, ArraysGrowShrinkAndGiveCopiesOfTheirItems) {
  JsonDocument document;
  EXPECT_TRUE(document.PushItem("a", "list"));
  EXPECT_TRUE(document.PushItem(R"({"k":"v"})", "list", true));
  EXPECT_TRUE(document.PushItem("c", "list"));
  EXPECT_EQ(document.GetArrayCount("list"), 3);
  EXPECT_EQ(document.GetArrayItemText(0, "list"), "a");
  EXPECT_EQ(document.GetArrayItemText(1, "list"), "");
  EXPECT_EQ(document.GetArrayItemText(1, "list", true), R"({"k":"v"})");
  JsonDocument item = document.GetArrayItemObject(1, "list");
  EXPECT_EQ(item.GetText("k"), "v");
  item.SetMember("k", "changed");
  EXPECT_EQ(document.GetText("list[1].k"), "v");

  EXPECT_TRUE(document.RemoveArrayItem(1, "list"));
  EXPECT_EQ(document.GetJson("list"), R"(["a","c"])");
  EXPECT_TRUE(document.RemoveArrayItem(-1, "list"));
  EXPECT_EQ(document.GetJson("list"), R"(["a"])");
  EXPECT_FALSE(document.RemoveArrayItem(5, "list"));

  EXPECT_TRUE(document.SetArrayItem(2, "list", "z"));
  EXPECT_EQ(document.GetJson("list"), R"(["a",null,"z"])");
  EXPECT_FALSE(document.SetArrayItem(2 + JsonDocument::kMaxArrayGap + 1, "list", "far"));
  EXPECT_TRUE(document.SetMember("scalar", "x"));
  EXPECT_TRUE(document.PushItem("y", "scalar"));
  EXPECT_EQ(document.GetJson("scalar"), R"(["y"])");

  JsonDocument three;
  three.Parse("[0,1,2]");
  EXPECT_TRUE(three.RemoveArrayItem(1));
  EXPECT_EQ(three.ToText(), "[0,2]");
}

TEST(JsonDocument, NormalisesPathsFromTheRoot) {
  JsonDocument document;
  document.Parse(R"({"x":1,"list":[7]})");
  const struct {
    const char* in;
    const char* out;
    bool existing;
  } cases[] = {
      {"x", "da.x", true},   {"da.x", "da.x", true},       {"[0]", "da[0]", false},
      {"", "da", true},      {"list[0]", "da.list[0]", true}, {"da.y", "da.da.y", false},
      {"y", "da.y", false},
  };
  for (const auto& c : cases) {
    std::string path = c.in;
    EXPECT_EQ(document.NormalisePath(path), c.existing) << c.in;
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST(JsonDocument, ACopySharesItsValueUntilEitherParsesAgain) {
  JsonDocument first;
  JsonDocument second = first;
  second.SetMember("a", "1");
  EXPECT_EQ(first.GetText("a"), "1");
  second.Parse(R"({"b":2})");
  EXPECT_EQ(first.GetText("b"), "");
  EXPECT_EQ(first.GetText("a"), "1");
}

// Every change leaves the value it replaced behind in the document's store, which is copied
// anew from time to time; what the document holds must come through each copy.
TEST(JsonDocument, KeepsItsValueThroughThousandsOfChanges) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"({"keep":{"a":[1,"x",{"b":null}]},"n":0})"));
  JsonDocument shared = document;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(document.SetNumber("n", i));
    ASSERT_TRUE(document.SetMember("text", "value " + std::to_string(i)));
    ASSERT_TRUE(document.SetMember("merged", R"({"k":)" + std::to_string(i) + R"(,"list":[)" + std::to_string(i) + "]}", true));
    if (i % 100 == 0) {
      ASSERT_TRUE(document.DeleteMember("merged"));
    }
  }
  EXPECT_EQ(shared.ToText(),
            R"({"keep":{"a":[1,"x",{"b":null}]},"n":19999,"text":"value 19999","merged":{"k":19999,"list":[19901)" +
                [] {
                  std::string rest;
                  for (int i = 19902; i < 20000; ++i) rest += "," + std::to_string(i);
                  return rest;
                }() + "]}}");
}

// Parses on several threads at once each give their own value, whichever of them works with
// what is kept from an earlier parse.
TEST(JsonDocument, ParsesOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([t, &results] {
      const std::string tag = std::to_string(t);
      for (int round = 0; round < 200; ++round) {
        std::string object = "{";
        for (int i = 0; i < 40; ++i) object += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":\"" + tag + "\"";
        object += "}";
        JsonDocument document;
        if (!document.Parse(object) || !document.SetMember("", object, true) || document.ToText() != object) {
          results[t] = "thread " + tag + " round " + std::to_string(round) + ": " + document.ToText();
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, "");
}

}  // namespace

namespace {

TEST(DecimalNumberText, OnlyAWholeDecimalTextWithinRangeReads) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.5", 2.5}, {"-2500", -2500.0}, {"1e3", 1000.0}, {"5e-324", 5e-324}, {"0.1", 0.1},
      {"", std::nullopt}, {"0x10", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"1e400", std::nullopt}, {"1e-400", std::nullopt}, {"12abc", std::nullopt}, {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDecimalNumber(c.text), c.value) << c.text;
}

}  // namespace
