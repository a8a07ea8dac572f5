#pragma once

namespace control {

// Puts every stand-in back to its first state: recorders emptied, scripted answers, switches and
// predicates dropped. Test programs call it before each case.
void resetAll();

} // namespace control
