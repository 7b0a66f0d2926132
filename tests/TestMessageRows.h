// Message rows made up by a test for a code of its choice, for tests of what
// holds and shows messages whatever their row.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "parse/MessageDef.h"

namespace tarvel {

// A row with `code`, the key "test-CODE" and no text; valid until the test
// program ends.
inline const TMessageDef& TestRow(int32_t code) {
  static std::deque<std::string> keys;
  static std::deque<TMessageDef> rows;
  const std::string& key = keys.emplace_back("test-" + std::to_string(code));
  return rows.emplace_back(TMessageDef{code, key, ""});
}

}  // namespace tarvel
