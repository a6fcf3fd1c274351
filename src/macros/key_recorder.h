// The "Define Macro" window: records and edits a key sequence in place.
#pragma once

#include "model/document.h"
#include "screen/screen.h"

namespace mme {

// Runs the window on the keys of a macro or an option until both buttons are held. Every
// change goes straight into `seq`; its array may be replaced by a larger one.
void recordKeys(Screen& s, KeySequence& seq);

}  // namespace mme
