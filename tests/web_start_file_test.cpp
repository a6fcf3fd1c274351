// The page's ?file=NAME taken as `mme FILE` takes its file.
#include <gtest/gtest.h>

#include <string>

#include "web/start_file.h"

namespace {

TEST(WebStartFile, TakesTheNameAsMmeFileDoes) {
  const struct {
    std::string given, opened;
  } cases[] = {
      {"menu.tmt", "MENU.TMT"},
      {"MENU", "MENU.TMT"},
      {"menu.TMU", "MENU.TMT"},
      {"12345678.TMT", "12345678.TMT"},
      {"\u00c4\u00d6.TMT", "\x8e\x99.TMT"},  // code page 437's bytes, spelt in UTF-8
      {"menu.txt", ""},
      {"123456789.TMT", ""},
      {"a b.TMT", ""},
      {"dir/menu.TMT", ""},
      {".TMT", ""},
      {"\u20ac.TMT", ""},  // no such character in code page 437
      {"\xff.TMT", ""},    // not UTF-8
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(web::startFileName(c.given, error), c.opened) << c.given;
    EXPECT_EQ(error.empty(), !c.opened.empty()) << c.given << ": " << error;
    if (!error.empty()) {
      EXPECT_TRUE(error.starts_with(c.given + ": ")) << error;
    }
  }
}

}  // namespace
