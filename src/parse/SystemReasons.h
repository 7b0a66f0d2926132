// Why a call to the system failed, in Japanese: one short reason per errno
// value, for every message the user reads. The system's own texts are
// English whatever the locale, so they never reach a message.
#pragma once

#include <string>

namespace tarvel {

// The reason for `error` (an errno value); for a value without a row of its
// own, a general reason with the number.
std::string SystemReason(int error);

}  // namespace tarvel
