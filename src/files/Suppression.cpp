#include "files/Suppression.h"

#include <algorithm>

#include "files/MessageCatalogue.h"
#include "parse/HElement.h"

namespace tarvel {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

struct Directive {
  enum Kind { None, Disable, Enable, DisableNextLine } kind = None;
  std::string_view names;
};

// What a comment's text says, "<!--" and "-->" around it.
Directive DirectiveOf(std::string_view comment) {
  if (comment.starts_with("<!--")) comment.remove_prefix(4);
  if (comment.ends_with("-->")) comment.remove_suffix(3);
  const size_t first = comment.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  comment.remove_prefix(first);
  const size_t wordEnd = std::min(comment.find_first_of(kBlanks), comment.size());
  const std::string_view word = comment.substr(0, wordEnd);
  const std::string_view names = comment.substr(wordEnd);
  if (word == "tarvel-disable") return {Directive::Disable, names};
  if (word == "tarvel-enable") return {Directive::Enable, names};
  if (word == "tarvel-disable-next-line") return {Directive::DisableNextLine, names};
  return {};
}

// The offset right after the line break that follows `from`, and the
// offset where that next line's own break starts.
std::pair<int32_t, int32_t> NextLine(std::string_view text, size_t from) {
  const auto breakAt = [&text](size_t at) {
    return std::min(text.find_first_of("\r\n", at), text.size());
  };
  size_t start = breakAt(from);
  if (start < text.size()) start += text.compare(start, 2, "\r\n") == 0 ? 2 : 1;
  return {static_cast<int32_t>(start), static_cast<int32_t>(breakAt(start))};
}

}  // namespace

bool TMessageSet::Add(std::string_view name) {
  const auto catalogue = MessageCatalogue();
  if (rows_.empty()) rows_.assign(catalogue.size(), false);
  bool known = false;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const TMessageDef& def = *catalogue[i];
    if (def.key != name && std::to_string(def.code) != name) continue;
    rows_[i] = true;
    known = true;
  }
  empty_ = empty_ && !known;
  return known;
}

void TMessageSet::AddAll(const TMessageSet& other) {
  if (other.empty_) return;
  if (rows_.empty()) rows_.assign(other.rows_.size(), false);
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = rows_[i] || other.rows_[i];
  empty_ = false;
}

bool TMessageSet::Has(const TMessageDef& def) const {
  if (empty_) return false;
  const int32_t index = MessageIndex(def);
  return index >= 0 && rows_[static_cast<size_t>(index)];
}

std::unique_ptr<TInlineSuppression> TInlineSuppression::Of(
    const std::vector<const THElement*>& comments, std::string_view text) {
  std::unique_ptr<TInlineSuppression> found;
  Span current{0, false, {}};
  for (const THElement* node : comments) {
    const THElement& comment = *node;
    const Directive directive = DirectiveOf(comment.NodeText());
    if (directive.kind == Directive::None) continue;
    if (!found) found = std::make_unique<TInlineSuppression>();
    const std::vector<std::string_view> names = SplitNames(directive.names);
    const int32_t end = comment.TextPos + comment.TextLen;
    if (directive.kind == Directive::DisableNextLine) {
      const auto [start, stop] = NextLine(text, static_cast<size_t>(end));
      Span line{start, names.empty(), {}};
      for (const std::string_view name : names) line.set.Add(name);
      std::vector<Span>& lines = found->nextLines_;
      if (lines.size() >= 2 && lines[lines.size() - 2].offset == start) {  // the same line again
        Span& same = lines[lines.size() - 2];
        same.all = same.all || line.all;
        same.set.AddAll(line.set);
        continue;
      }
      lines.push_back(std::move(line));
      lines.push_back({stop, false, {}});
      continue;
    }
    // Enabling by names cannot take them out of "every message": the
    // catalogue minus those is what stays disabled then.
    Span next{end, current.all, current.set};
    if (directive.kind == Directive::Disable) {
      next.all = next.all || names.empty();
      for (const std::string_view name : names) next.set.Add(name);
    } else if (names.empty()) {
      next = {end, false, {}};
    } else {
      TMessageSet kept;
      for (const TMessageDef* def : MessageCatalogue()) {
        const bool named = std::ranges::any_of(names, [def](std::string_view name) {
          return def->key == name || std::to_string(def->code) == name;
        });
        if (!named && (next.all || next.set.Has(*def))) kept.Add(def->key);
      }
      next = {end, false, std::move(kept)};
    }
    current = next;
    found->ranges_.push_back(std::move(next));
  }
  return found;
}

const TInlineSuppression::Span* TInlineSuppression::SpanAt(const std::vector<Span>& spans,
                                                           int32_t position) {
  const auto after = std::ranges::upper_bound(spans, position, {}, &Span::offset);
  return after == spans.begin() ? nullptr : &*std::prev(after);
}

bool TInlineSuppression::Covers(const TMessageDef& def, int32_t position) const {
  for (const auto* spans : {&ranges_, &nextLines_}) {
    const Span* span = SpanAt(*spans, position);
    if (span != nullptr && (span->all || span->set.Has(def))) return true;
  }
  return false;
}

int32_t TSuppression::Apply(THErrors& errors, std::string_view fileName,
                            const TInlineSuppression* inline_) {
  TMessageSet named = ignored_;
  const size_t slash = fileName.rfind('/');
  if (const TProjectFile* project = Projects.For(fileName.substr(0, slash + 1))) {
    for (const std::string_view name : project->IgnoredFor(fileName)) named.Add(name);
  }
  if (named.Empty() && inline_ == nullptr) return 0;
  return errors.DropIf([&](const TMessageDef& def, int32_t position) {
    return named.Has(def) || (inline_ != nullptr && inline_->Covers(def, position));
  });
}

}  // namespace tarvel
