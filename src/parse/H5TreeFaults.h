// The parse errors of a page read by the HTML standard's rules, as its
// finished tree shows them; the same whichever tree builder made the tree,
// so that both give the same messages for the same tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parse/HElement.h"
#include "parse/HErrors.h"

namespace tarvel {

struct TSourceSpan;

// Elements whose content the tokenizer reads as raw text or escapable raw
// text, with no tags inside.
bool IsHtml5RawTextElement(std::string_view name);

// Elements whose end tag the standard lets be left out.
bool IsHtml5OptionalEndElement(std::string_view name);

// The standard's named character references: "amp;" for a name with its
// semicolon, "amp" for one also taken without.
bool IsHtml5NamedReference(std::string_view name);

// Told about every node of the tree in tree order, reports what the
// standard calls parse errors: a start tag repeating an attribute or closing
// a non-void HTML element with "/>", an end tag the parser had to supply, an
// element the parser made for a lone end tag, unknown character references
// and known ones without their semicolon; and at the end the tags no
// element took.
class TH5TreeFaults {
 public:
  // `namesMayRepeat` false: the tree builder has seen no start tag repeat an
  // attribute name, and the tags are not read again for them.
  TH5TreeFaults(std::string_view text, THErrors& errors, bool namesMayRepeat = true)
      : text_(text), errors_(errors), namesMayRepeat_(namesMayRepeat), covered_(text.size() / 64 + 1) {}

  // A text, raw text, comment or CDATA node, already under its parent.
  void OnLeaf(const THElement& leaf);
  // The value span of an attribute of `element` written with "=".
  void OnAttributeValue(int32_t pos, int32_t len, const THElement& element) {
    ReportReferences(pos, len, true, &element);
  }
  // An element, its attributes told: `originalTag` is its start tag as
  // written (empty for one the parser added), `copy` whether the parser
  // made it again for a misnested formatting element, `implicitEnd` whether
  // something other than its end tag closed it.
  void OnElement(THElement& element, std::string_view originalTag, bool html, bool copy,
                 bool implicitEnd);
  // A span of the page no stray tag can stand in, such as the DOCTYPE.
  void Cover(int32_t pos, int32_t len);
  // After the whole tree: the stray tags.
  void Finish();

 private:
  bool IsCovered(size_t pos) const { return (covered_[pos / 64] >> (pos % 64) & 1) != 0; }
  void ReportRepeatedNames(std::string_view tag, const THElement& element);
  void ReportReferences(int32_t pos, int32_t len, bool inAttribute, const THElement* element);
  bool TakeUnrecordedEnd(std::string_view name, int32_t pos, int32_t len);

  std::string_view text_;
  THErrors& errors_;
  bool namesMayRepeat_;
  std::vector<uint64_t> covered_;  // a bit a byte of the text
  std::vector<std::string_view> names_;  // of the start tag at hand
  std::vector<THElement*> unrecordedEnds_;  // in document order
  size_t nextUnrecorded_ = 0;
};

// Sets an element's derived spans from its start and end tag spans as the
// tree builders record them: an end before the start tag's end means none.
void FinishHtml5ElementSpan(THElement& element);

}  // namespace tarvel
