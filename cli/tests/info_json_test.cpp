// foot info --json, read back by a JSON parser: any bytes give a valid JSON string, and
// each file gives one object with its format's fields or the reason it was refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "json_text.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using nlohmann::json;

// The string a JSON parser reads from JsonString(bytes).
std::string ParsedBack(const std::string& bytes) {
  return json::parse(JsonString(bytes)).get<std::string>();
}

TEST(JsonText, AnyBytesGiveAValidString) {
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string bytes;
    std::string parsed;  // what the parser reads back
    bool utf8;
  } cases[] = {
      {"plain.bmp", "plain.bmp", true},
      {"say \"hi\".bmp", "say \"hi\".bmp", true},
      {"back\\slash", "back\\slash", true},
      {std::string("ctl\n\t\x01\x7f", 7), std::string("ctl\n\t\x01\x7f", 7), true},
      {std::string("nul\0x", 5), std::string("nul\0x", 5), true},
      {"fa\xC3\xA7"
       "ade \xF0\x9F\x98\x80",
       "fa\xC3\xA7"
       "ade \xF0\x9F\x98\x80",
       true},
      {"latin1 \xE9t\xE9", "latin1 " + replacement + "t" + replacement, false},
      {"\xFF", replacement, false},
      {"overlong \xC0\xAF", "overlong " + replacement + replacement, false},
      {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement, false},
      {"cut \xE2\x82", "cut " + replacement + replacement, false},
      {"past max \xF4\x90\x80\x80",
       "past max " + replacement + replacement + replacement + replacement, false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(HexBytes(c.bytes));
    EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
    EXPECT_EQ(ParsedBack(c.bytes), c.parsed);
  }
  EXPECT_EQ(HexBytes("\x01\xAB z"), "01ab207a");
}

class InfoJson : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Runs foot info --json on Names in the folder; the objects of its lines.
  std::vector<json> Info(const std::vector<std::string>& names, int expected_status) {
    std::vector<std::string> args = {"info", "--json"};
    args.insert(args.end(), names.begin(), names.end());
    const test::RunResult run = test::RunFoot(args, dir_.Path().string());
    EXPECT_EQ(run.status, expected_status) << run.err;
    std::vector<json> objects;
    std::istringstream lines(run.out);
    lines_.clear();
    for (std::string line; std::getline(lines, line);) {
      lines_.push_back(line);
      objects.push_back(json::parse(line));
    }
    return objects;
  }
  foot::test::TempDir dir_;
  std::vector<std::string> lines_;  // the output's lines, as written
};

TEST_F(InfoJson, OneObjectPerFileWithItsFormatsFields) {
  const std::string bmp = "say \"hi\" caf\xC3\xA9.bmp";
  foot::test::BmpRecipe recipe{3, 2, false, 24, foot::test::CountingBytes(3 * 2 * 3, 1)};
  foot::test::WriteFile(File(bmp), foot::test::BuildBmp(recipe));
  ASSERT_EQ(test::RunFoot({"convert", bmp, "x.f"}, dir_.Path().string()).status, 0);
  ASSERT_EQ(test::RunFoot({"convert", bmp, "x.png"}, dir_.Path().string()).status, 0);
  const std::vector<json> objects = Info({bmp, "x.f", "x.png"}, 0);
  // Each name once: a parser keeps only one of two equal names, so the text is checked.
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[1], R"({"file":"x.f","format":"f","width":3,"height":2,"has_alpha":true,)"
                       R"("orientation":1,"frames":1,"profile":null,"pixel_count":6,)"
                       R"("byte_size":24,"line_size":12,"slot":0})");
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0], json::parse(R"({"file": )" + JsonString(bmp) + R"(, "format": "bmp",
      "width": 3, "height": 2, "has_alpha": false, "orientation": 1, "frames": 1,
      "profile": null, "header_size": 40, "bit_depth": 24, "compression": "none",
      "rows": "bottom-up"})"));
  EXPECT_EQ(objects[1], json::parse(R"({"file": "x.f", "format": "f", "width": 3, "height": 2,
      "has_alpha": true, "orientation": 1, "frames": 1, "profile": null, "pixel_count": 6, "byte_size": 24, "line_size": 12, "slot": 0})"));
  EXPECT_EQ(objects[2], json::parse(R"({"file": "x.png", "format": "png", "width": 3,
      "height": 2, "has_alpha": true, "orientation": 1, "frames": 1, "profile": null,
      "bit_depth": 8, "colour_type": "RGBA", "interlaced": false})"));
}

TEST_F(InfoJson, RefusedFilesAndNamesThatAreNotUtf8) {
  const std::string latin1 = "caf\xE9.bmp";
  foot::test::BmpRecipe recipe{2, 2, true, 32, foot::test::CountingBytes(2 * 2 * 4, 1)};
  foot::test::WriteFile(File(latin1), foot::test::BuildBmp(recipe));
  foot::test::WriteFile(File("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
  // The library takes a backslash as a folder separator: that name is a missing file.
  const std::vector<json> objects = Info({latin1, "text.bmp", "back\\slash.png"}, 1);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["file"], "caf\xEF\xBF\xBD.bmp");
  EXPECT_EQ(objects[0]["file_hex"], HexBytes(latin1));
  EXPECT_EQ(objects[0]["rows"], "top-down");
  EXPECT_EQ(objects[0]["bit_depth"], 32);
  EXPECT_EQ(objects[1]["file"], "text.bmp");
  EXPECT_FALSE(objects[1].contains("format"));
  EXPECT_EQ(objects[1]["error"],
            "Cannot read \"text.bmp\": not a picture this library reads (starts with 68 65 6C 6C "
            "6F).");
  EXPECT_EQ(objects[2]["file"], "back\\slash.png");
  EXPECT_EQ(objects[2]["error"], "Cannot read \"back\\slash.png\": no such file.");
}

}  // namespace
}  // namespace foot::cli
