#include "defs/ContentModel.h"

#include <charconv>

namespace tarvel {
namespace {

// The parts of `text` between the `separator`s; none for an empty text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

}  // namespace

TContentAutomaton::TContentAutomaton(std::string_view states, std::string_view implied) {
  const std::vector<std::string_view> lines = Split(states, ';');
  if (lines.empty()) {
    accepting_.push_back(true);  // no model: nothing to check
    next_.emplace_back();
  }
  for (const std::string_view line : lines) {
    accepting_.push_back(line.starts_with('+'));
    next_.emplace_back();
    for (const std::string_view move : Split(line.substr(line.empty() ? 0 : 1), ',')) {
      const size_t equals = move.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string_view digits = move.substr(equals + 1);
      int32_t target = -1;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), target);
      if (error != std::errc() || end != digits.data() + digits.size() || target < 0 ||
          static_cast<size_t>(target) >= lines.size())
        continue;
      const auto [symbol, isNew] = symbols_.try_emplace(
          std::string(move.substr(0, equals)), static_cast<int32_t>(symbols_.size()));
      std::vector<int32_t>& row = next_.back();
      if (row.size() <= static_cast<size_t>(symbol->second))
        row.resize(static_cast<size_t>(symbol->second) + 1, -1);
      row[static_cast<size_t>(symbol->second)] = target;
    }
  }
  for (const std::string_view pair : Split(implied, ',')) {
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos)
      implied_.try_emplace(std::string(pair.substr(0, equals)), pair.substr(equals + 1));
  }
}

int32_t TContentAutomaton::Symbol(std::string_view name) const {
  const auto found = symbols_.find(name);
  return found == symbols_.end() ? -1 : found->second;
}

int32_t TContentAutomaton::Next(int32_t state, int32_t symbol) const {
  const std::vector<int32_t>& row = next_[static_cast<size_t>(state)];
  return static_cast<size_t>(symbol) < row.size() ? row[static_cast<size_t>(symbol)] : -1;
}

std::string_view TContentAutomaton::Implied(std::string_view name) const {
  const auto found = implied_.find(name);
  return found == implied_.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace tarvel
