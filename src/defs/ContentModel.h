// A content model of the definitions as a deterministic automaton over the
// element names it names, for the strict check of the order and number of
// an element's children. It runs once over the children, in linear time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parse/ElementNames.h"

namespace tarvel {

class TContentAutomaton {
 public:
  // `states` is contents\M: states separated by ";", each "+" (accepting)
  // or "-" and its moves "name=state" separated by ","; state 0 starts.
  // `implied` is contents\I: "child=parent" separated by ",". A move to a
  // state that does not exist is dropped.
  TContentAutomaton(std::string_view states, std::string_view implied);

  // The symbol of an element name the model names, -1 for any other name.
  int32_t Symbol(std::string_view name) const;
  // The state after `symbol` in `state`, -1 when the model allows none.
  int32_t Next(int32_t state, int32_t symbol) const;
  bool Accepting(int32_t state) const { return accepting_[static_cast<size_t>(state)]; }
  // The element whose omitted start tag a child so named stands for
  // ("tbody" for "tr" in a table), empty when there is none.
  std::string_view Implied(std::string_view name) const;

 private:
  std::unordered_map<std::string, int32_t, TNameHash, std::equal_to<>> symbols_;
  std::vector<bool> accepting_;
  // Per state, per symbol: the next state or -1.
  std::vector<std::vector<int32_t>> next_;
  std::unordered_map<std::string, std::string, TNameHash, std::equal_to<>> implied_;
};

}  // namespace tarvel
