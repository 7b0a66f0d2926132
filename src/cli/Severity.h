// How the machine formats and the fail level grade a message. Levels 0 to 2
// are errors. Of level 3, a verdict on the page as a whole (what it was
// checked as, that no DOCTYPE was found, that the check was skipped) is a
// notice, and every other message a warning.
#pragma once

#include <optional>
#include <string_view>

#include "parse/MessageDef.h"

namespace tarvel {

// In order of seriousness, so that a fail level compares with <=.
enum class TSeverity { Notice, Warning, Error };

constexpr TSeverity SeverityOf(const TMessageDef& def) {
  if (def.Level() <= 2) return TSeverity::Error;
  return def.verdict ? TSeverity::Notice : TSeverity::Warning;
}

// "error", "warning" or "note": the words of compilers' diagnostics and of
// SARIF's levels.
constexpr std::string_view SeverityName(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    default: return "note";
  }
}

// The severity --fail-level names: "error", "warning" or "notice".
constexpr std::optional<TSeverity> FailLevelNamed(std::string_view name) {
  if (name == "error") return TSeverity::Error;
  if (name == "warning") return TSeverity::Warning;
  if (name == "notice") return TSeverity::Notice;
  return std::nullopt;
}

}  // namespace tarvel
