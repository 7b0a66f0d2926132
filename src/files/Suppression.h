// What a check leaves unreported: messages named on the command line, by
// the project file of a page's folder, or by comments in the page. A
// suppressed message leaves the page's message list right after the check
// that found it, so every view of the list, the page's level and the row's
// icon agree on what is left; it is only counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/ProjectFile.h"
#include "parse/HErrors.h"
#include "parse/MessageDef.h"

namespace tarvel {

class THElement;

// A set of catalogue rows. A key names its row, a code every row of it.
class TMessageSet {
 public:
  // Every row of the catalogue.
  static TMessageSet All();
  // False for a name that is no key or code.
  bool Add(std::string_view name) { return Set(name, true); }
  bool Remove(std::string_view name) { return Set(name, false); }
  void AddAll(const TMessageSet& other);
  bool Has(const TMessageDef& def) const;
  bool Empty() const { return count_ == 0; }
  // The keys of the rows held, in catalogue order, joined by ","; empty for
  // an empty set.
  std::string Keys() const;

 private:
  static std::pair<size_t, size_t> RowsNamed(std::string_view name);
  bool Set(std::string_view name, bool member);

  std::vector<bool> rows_;  // by MessageIndex; sized at the first member
  size_t count_ = 0;        // rows in the set
};

// The parts of a page that its comments exempt:
//   <!-- tarvel-disable KEY,... -->  from here on (no names: every message)
//   <!-- tarvel-enable KEY,... -->   from here on no more (no names: none)
//   <!-- tarvel-disable-next-line KEY,... -->  the line after the comment's
// Names that are no key or code are passed over.
class TInlineSuppression {
 public:
  // From the comment nodes of a page (in document order) over its `text`;
  // null when none is one of these.
  static std::unique_ptr<TInlineSuppression> Of(const std::vector<const THElement*>& comments,
                                                std::string_view text);
  bool Covers(const TMessageDef& def, int32_t position) const;

 private:
  // What holds from `offset` on, up to the next span's offset.
  struct Span {
    int32_t offset;
    TMessageSet set;
  };
  static const Span* SpanAt(const std::vector<Span>& spans, int32_t position);

  std::vector<Span> ranges_;     // from the disable and enable comments
  std::vector<Span> nextLines_;  // a line each, then an empty span after it
};

class TSuppression {
 public:
  // A key or code given on the command line; false when it is neither.
  bool Ignore(std::string_view name) { return ignored_.Add(name); }

  // Drops the messages of `errors` that hold for a page at `fileName` (a
  // full path), with `inline` the page's comments (or null); returns how
  // many it dropped.
  int32_t Apply(THErrors& errors, std::string_view fileName, const TInlineSuppression* inline_);
  // What the command line and the project files leave unreported for the
  // page at `fileName`, as Keys() gives it: a check record made under other
  // rules no longer stands for the page (its comments are in its text, so a
  // change of those changes the page itself).
  std::string RulesFor(std::string_view fileName);

  TProjectFiles Projects;

 private:
  // The rows named for the page at `fileName` on the command line and in
  // its project file.
  TMessageSet NamedFor(std::string_view fileName);

  TMessageSet ignored_;
};

}  // namespace tarvel
