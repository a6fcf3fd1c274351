// Documents for the format tests: builders, the worked example, fixtures and a
// readable description to compare documents by.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/document.h"

namespace mmetest {

// A title such as "M12": `prefix` and the number (built by appending, which g++ 12 does not
// misread as overlapping copies in a Release build).
std::string numbered(const char* prefix, int number);

// The builders every test uses; they go through the document's own list operations.
// A real menu appended as Add New Menu makes it, then placed.
mme::PopupMenu* addMenu(mme::MenuData& doc, const std::string& title, int x = 30, int y = 12,
                        int attribute = 7);
// A new option (every slot no change) at the end of the menu's options.
mme::MenuOption* addOption(mme::PopupMenu& menu, const std::string& title);
mme::Macro* addMacro(mme::MenuData& doc, const std::string& title);
void setKeys(mme::KeySequence& seq, std::initializer_list<int> keys);
void setKeys(mme::KeySequence& seq, const std::vector<int>& keys);
void setFollow(mme::MenuOption& option, mme::Target target);

// The document of the worked example: the initial one with menu Main, options Save and Quit.
void buildExample(mme::MenuData& doc, mme::EditorState& state);

std::vector<uint8_t> readFixture(const std::string& name);
std::vector<uint8_t> toBytes(const std::string& text);
// Bytes as hexadecimal pairs, for failure messages.
std::string hex(const std::vector<uint8_t>& bytes);

// Everything the files keep of a document, one line per record, references by position.
std::string describeDocument(const mme::MenuData& doc);

}  // namespace mmetest
