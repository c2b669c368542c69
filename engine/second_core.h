// Whether the machine has a second core for a search's helper thread.
#pragma once

namespace vexa {

// Asked of the system once: the answer costs a file read natively and far more under node, and
// a small search would otherwise pay it every time.
bool HasSecondCore();

}  // namespace vexa
