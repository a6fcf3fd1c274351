// Documents made at random for the round-trip properties of the file formats, and the
// hand-made documents that differ in every part the files keep.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/document.h"

namespace mmetest {

enum class Flavour {
  Editor,   // what the editor's boxes make: titles of 0x20-0x7A, keys the recorder names
  AnyFile,  // what Load gives from any file: any title byte but TAB, repeated and empty
            // titles, every key code a text file keeps
};

// A few menus and macros with everything set at random from `seed`, small enough that the
// image of an Editor document always fits its chunks.
void buildRandomDocument(mme::MenuData& doc, uint32_t seed, Flavour flavour);

// Builders of documents that differ in every part the text file keeps (the first is the
// initial document as it is).
std::vector<std::function<void(mme::MenuData&)>> variedDocuments();

// The text file of a document, laid out as Save lays it out.
std::string savedText(mme::MenuData& doc);

}  // namespace mmetest
