#include "menus/option_details.h"

namespace mme {

// The detail box is not built yet: Modify opens nothing for now.
void editOptionDetails(Editor&, int, int) {}

}  // namespace mme
