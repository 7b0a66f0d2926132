// The explanation of each message, kept beside the catalogue as data
// (data/message-explanations.txt, built into the program): what it means,
// why it matters, its usual causes and how to fix it, with an example.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parse/MessageDef.h"

namespace tarvel {

struct TMessageExplanation {
  std::string key;
  std::string meaning;
  std::string why;
  std::string causes;
  std::string fix;
  // Markup that gets the message and the same markup fixed; lines joined by "\n".
  std::string before;
  std::string after;
  // For a message that follows from an earlier one: the key of the usual
  // first cause; empty otherwise.
  std::string firstCause;
};

struct TExplanationsText {
  std::vector<TMessageExplanation> explanations;  // in the order of the text
  // "line N: ..." for every line that is neither a block head, a known field,
  // a comment nor blank.
  std::vector<std::string> problems;
};

// Reads the text form: "[key]" opens a block, "field: value" lines fill it
// (before and after may repeat, one line of the example each).
TExplanationsText ParseExplanations(std::string_view text);

// The built-in explanations, read once.
std::span<const TMessageExplanation> MessageExplanations();

// The explanation of the message with `key`; null when there is none.
const TMessageExplanation* ExplanationOf(std::string_view key);

// The rows a user names by a key or a code; several rows share some codes.
// Empty when none matches.
std::vector<const TMessageDef*> MessagesNamed(std::string_view keyOrCode);

// What a level means, in a few words: "HTML文書ではない", "構文の誤り" ...
std::string_view LevelName(int32_t level);

// The explanation of `def` as plain text: a head line with code, key and
// level, then the sections with their Japanese titles.
std::string ExplanationText(const TMessageDef& def);

// One part of an explanation as every view shows it, in the order shown:
// the captioned texts, the markup before and after (`markup`), and the
// first cause's code and key (`firstCause`, the row; null when none).
struct TExplanationSection {
  std::string_view caption;
  std::string_view body;
  bool markup = false;
};
std::vector<TExplanationSection> ExplanationSections(const TMessageExplanation& entry);
// The caption of the first cause's part, and its row; null when none.
inline constexpr std::string_view kFirstCauseCaption = "先に確かめる原因";
const TMessageDef* FirstCauseOf(const TMessageExplanation& entry);

}  // namespace tarvel
