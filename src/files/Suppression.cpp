#include "files/Suppression.h"

#include <algorithm>
#include <charconv>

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

// The catalogue indexes of the rows `name` names: one for a key, every row
// of a code; none for anything else.
std::pair<size_t, size_t> TMessageSet::RowsNamed(std::string_view name) {
  const auto rows = MessageCatalogue();
  int32_t code = 0;
  const auto [stop, error] = std::from_chars(name.data(), name.data() + name.size(), code);
  if (!name.empty() && error == std::errc() && stop == name.data() + name.size()) {
    struct ByCode {
      bool operator()(const TMessageDef* def, int32_t c) const { return def->code < c; }
      bool operator()(int32_t c, const TMessageDef* def) const { return c < def->code; }
    };
    const auto [first, last] = std::equal_range(rows.begin(), rows.end(), code, ByCode());
    return {static_cast<size_t>(first - rows.begin()), static_cast<size_t>(last - rows.begin())};
  }
  const TMessageDef* def = MessageByKey(name);
  if (def == nullptr) return {0, 0};
  const auto index = static_cast<size_t>(MessageIndex(*def));
  return {index, index + 1};
}

TMessageSet TMessageSet::All() {
  TMessageSet all;
  all.rows_.assign(MessageCatalogue().size(), true);
  all.count_ = all.rows_.size();
  return all;
}

bool TMessageSet::Set(std::string_view name, bool member) {
  const auto [first, last] = RowsNamed(name);
  if (rows_.empty() && first < last) rows_.assign(MessageCatalogue().size(), false);
  for (size_t i = first; i < last; ++i) {
    if (rows_[i] == member) continue;
    rows_[i] = member;
    count_ = member ? count_ + 1 : count_ - 1;
  }
  return first < last;
}

void TMessageSet::AddAll(const TMessageSet& other) {
  if (other.count_ == 0) return;
  if (rows_.empty()) rows_.assign(other.rows_.size(), false);
  count_ = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i] = rows_[i] || other.rows_[i];
    count_ += rows_[i];
  }
}

bool TMessageSet::Has(const TMessageDef& def) const {
  if (count_ == 0) return false;
  const int32_t index = MessageIndex(def);
  return index >= 0 && rows_[static_cast<size_t>(index)];
}

std::string TMessageSet::Keys() const {
  std::string keys;
  const auto rows = MessageCatalogue();
  for (size_t i = 0; i < rows_.size() && count_ > 0; ++i) {
    if (!rows_[i]) continue;
    if (!keys.empty()) keys += ',';
    keys += rows[i]->key;
  }
  return keys;
}

namespace {

// The set that holds after `names` of a disable (or enable) comment, from
// `set`; no names stand for every message.
TMessageSet After(TMessageSet set, const std::vector<std::string_view>& names, bool disable) {
  if (names.empty()) return disable ? TMessageSet::All() : TMessageSet();
  for (const std::string_view name : names) disable ? set.Add(name) : set.Remove(name);
  return set;
}

}  // namespace

std::unique_ptr<TInlineSuppression> TInlineSuppression::Of(
    const std::vector<const THElement*>& comments, std::string_view text) {
  std::unique_ptr<TInlineSuppression> found;
  TMessageSet current;
  for (const THElement* comment : comments) {
    const Directive directive = DirectiveOf(comment->NodeText());
    if (directive.kind == Directive::None) continue;
    if (!found) found = std::make_unique<TInlineSuppression>();
    const std::vector<std::string_view> names = SplitNames(directive.names);
    const int32_t end = comment->TextPos + comment->TextLen;
    if (directive.kind == Directive::DisableNextLine) {
      const auto [start, stop] = NextLine(text, static_cast<size_t>(end));
      std::vector<Span>& lines = found->nextLines_;
      if (lines.size() >= 2 && lines[lines.size() - 2].offset == start) {  // the same line again
        TMessageSet& same = lines[lines.size() - 2].set;
        same = After(std::move(same), names, true);
        continue;
      }
      lines.push_back({start, After({}, names, true)});
      lines.push_back({stop, {}});
      continue;
    }
    current = After(std::move(current), names, directive.kind == Directive::Disable);
    found->ranges_.push_back({end, current});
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
    if (span != nullptr && span->set.Has(def)) return true;
  }
  return false;
}

TMessageSet TSuppression::NamedFor(std::string_view fileName) {
  TMessageSet named = ignored_;
  const size_t slash = fileName.rfind('/');
  if (const TProjectFile* project = Projects.For(fileName.substr(0, slash + 1))) {
    for (const std::string_view name : project->IgnoredFor(fileName)) named.Add(name);
  }
  return named;
}

std::string TSuppression::RulesFor(std::string_view fileName) { return NamedFor(fileName).Keys(); }

int32_t TSuppression::Apply(THErrors& errors, std::string_view fileName,
                            const TInlineSuppression* inline_) {
  const TMessageSet named = NamedFor(fileName);
  if (named.Empty() && inline_ == nullptr) return 0;
  return errors.DropIf([&](const TMessageDef& def, int32_t position) {
    return named.Has(def) || (inline_ != nullptr && inline_->Covers(def, position));
  });
}

}  // namespace tarvel
