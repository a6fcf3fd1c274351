// The manual pages: well-formed roff without a warning, and the source example they give
// imports as the worked example.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/menu_image.h"
#include "formats/menu_source.h"
#include "formats/menu_text.h"
#include "support/menu_documents.h"

namespace {

// A page that is missing gives an empty string and no error, so callers check the text before they
// rely on it.
std::string readPage(const std::string& name) {
  std::ifstream in(std::filesystem::path(MME_MAN_DIR) / name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int status;
  std::string err;
};

// Discards standard output and returns what the command wrote to standard error. The file is
// overwritten by each call. A command that did not exit normally has status -1.
Outcome run(const std::string& command) {
  const std::string errFile = testing::TempDir() + "man_pages_test.err";
  const int raw = std::system((command + " >/dev/null 2>'" + errFile + "'").c_str());
  std::ifstream in(errFile);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
          {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

TEST(ManPages, GroffFindsNothingToWarnAbout) {
  if (run("command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
  for (const char* page : {"mme.1", "mmetool.1"}) {
    ASSERT_FALSE(readPage(page).empty()) << page;
    for (const char* device : {"", " -Tutf8"}) {
      const Outcome r =
          run(std::string("groff -man -ww -z") + device + " '" MME_MAN_DIR "/" + page + "'");
      EXPECT_EQ(r.status, 0) << page << device;
      // groff can warn and still exit with 0, so its error output has to be empty as well.
      EXPECT_EQ(r.err, "") << page << device;
    }
  }
}

TEST(ManPages, TheSourceExampleImportsAsTheWorkedExample) {
  const std::string page = readPage("mmetool.1");
  const size_t section = page.find(".SS Example");
  ASSERT_NE(section, std::string::npos);
  // The search starts at the section heading, so an example earlier in the page is not taken.
  // Adding 4 steps over ".EX" and its line end. The slice is raw roff, and an escape in it would
  // reach the reader as written.
  const size_t start = page.find(".EX\n", section) + 4;
  const size_t end = page.find(".EE\n", start);
  ASSERT_NE(end, std::string::npos);
  mme::MenuData doc;
  mme::EditorState state;
  mme::initDocument(doc, state);
  const auto error = mme::readMenuSource(page.substr(start, end - start), doc);
  // A result that tests true is an error, and its text is read only when the assertion fails.
  ASSERT_FALSE(error) << error->text();
  mme::layoutImage(doc);
  const std::vector<uint8_t> example = mmetest::readFixture("example.TMT");
  EXPECT_EQ(mme::menuTextBytes(doc), std::string(example.begin(), example.end()));
}

}  // namespace
