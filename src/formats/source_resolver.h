// The records of a document built from what a source says, its references resolved by
// title or number.
#pragma once

#include "formats/source_records.h"
#include "model/document.h"

namespace mme::source {

// Replaces the records of `doc` with those of `source`; an error is reported at `end` when
// it belongs to no statement. Throws ReadFailure.
void buildDocument(const SourceDocument& source, MenuData& doc, Position end);

}  // namespace mme::source
