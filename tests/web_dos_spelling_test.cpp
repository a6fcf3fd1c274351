// The browser's file system spells DOS names in UTF-8: a character of code page 437 for each
// byte from 0x80, so that the PC lists, loads and saves them as the bytes DOS has.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>

#include "pc/disk.h"
#include "support/editor_fixture.h"
#include "web/dos_spelling.h"

namespace {

struct SpellingCase {
  const char* name;
  std::string host;
  std::optional<std::string> dos;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
  *os << c.name;
}

const SpellingCase kSpellings[] = {
    {"Ascii", "MENU.TMT", "MENU.TMT"},
    {"UmlautsAreOneByteEach", "\xC3\x84\xC3\x96.TMT", "\x8E\x99.TMT"},
    {"GreekAndShades", "\xCE\xA9\xE2\x96\x92", "\xEA\xB1"},
    {"NoBreakSpace", "\xC2\xA0", "\xFF"},
    {"NotInTheCodePage", "\xE2\x82\xAC.TMT", std::nullopt},        // the euro sign
    {"APictureOfAControlCode", "\xE2\x98\xBA.TMT", std::nullopt},  // ☺ is 0x01 on the PC
    {"NotUtf8", "\x8E.TMT", std::nullopt},
    {"CutShort", "A\xC3", std::nullopt},
};

class Spelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(Spelling, HostNameToDosNameAndBack) {
  const SpellingCase& c = GetParam();
  EXPECT_EQ(web::dosNameFromHostName(c.host), c.dos);
  if (c.dos) {
    EXPECT_EQ(web::hostNameFromDosName(*c.dos), c.host);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, Spelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GivenNames, AreDosNamesUpperCasedAsDosDoes) {
  EXPECT_EQ(web::dosNameOf("example.tmu"), "EXAMPLE.TMU");
  EXPECT_EQ(web::dosNameOf("\xC3\xA4x.tmu"), "\x84X.TMU") << "ä is no letter A to Z";
  EXPECT_EQ(web::dosNameOf("toolongname.tmu"), std::nullopt);
  EXPECT_EQ(web::dosNameOf("\xE2\x82\xAC.TMU"), std::nullopt);
  EXPECT_EQ(web::dosNameOf(""), std::nullopt);
}

TEST(SpellingEveryByte, EveryByteADosNameMayHoldComesBack) {
  for (int b = 0x21; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    const std::string dos(1, static_cast<char>(b));
    EXPECT_EQ(web::dosNameFromHostName(web::hostNameFromDosName(dos)), dos) << "byte " << b;
  }
}

// The drive through the spelling: the host's UTF-8 name is the PC's two bytes, found, opened
// and replaced under that name.
TEST(SpelledDrive, ListsOpensAndSavesUnderTheHostsSpelling) {
  mmetest::TempDir dir;
  pc::Disk disk;
  disk.spellHostNamesWith(web::utf8HostNames());
  disk.mapDrive(2, dir.path());
  dir.write("\xC3\x84\xC3\x96.TMT", "old");
  dir.write("\xE2\x82\xAC.TMT", "the PC cannot name it");
  uint8_t area[pc::kDtaSize];
  std::set<std::string> names;
  for (int rc = disk.findFirst(area, "*.TMT", 0); rc == 0; rc = disk.findNext())
    names.insert(reinterpret_cast<const char*>(area + pc::kDtaNameOffset));
  EXPECT_EQ(names, (std::set<std::string>{"\x8E\x99.TMT"}));
  const int h = disk.open("\x8E\x99.TMT");
  ASSERT_GE(h, 0);
  disk.close(h);
  for (const char* name : {"\x8E\x99.TMT", "\x84x.TMU"}) {
    const int w = disk.createReplacement(name);
    ASSERT_GE(w, 0) << name;
    EXPECT_EQ(disk.write(w, "new", 3), 3);
    disk.close(w);
    ASSERT_EQ(disk.commitReplacements(std::span(&w, 1)), 0) << name;
  }
  EXPECT_EQ(dir.read("\xC3\x84\xC3\x96.TMT"), "new");
  EXPECT_EQ(dir.read("\xC3\xA4X.TMU"), "new") << "ä stays ä: DOS upper-cases A to Z only";
}

}  // namespace
