#include "cli/SiteReport.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace tarvel {
namespace {

std::string_view CharsetName(TCharCode code) {
  switch (code) {
    case ccJIS:
    case ccJISOld: return "ISO-2022-JP";
    case ccEUC: return "EUC-JP";
    case ccSJIS: return "Shift_JIS";
    case ccUTF8: return "UTF-8";
    case ccLatin1: return "ISO-8859-1";
    default: return "ASCII";
  }
}

std::string_view LineBreakName(TLineBreakKind kind) {
  switch (kind) {
    case lbCRLF: return "CRLF";
    case lbCR: return "CR";
    case lbLF: return "LF";
    default: return "none";
  }
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// A JSON array of the entries' texts.
template <typename Entries, typename TextOf>
std::string JsonArray(const Entries& entries, const TextOf& textOf) {
  std::string array = "[";
  for (const auto& entry : entries) {
    if (array.size() > 1) array += ',';
    array += JsonString(textOf(entry));
  }
  return array += ']';
}

constexpr auto kValueOf = [](const auto& entry) { return std::string_view(entry.Value); };
constexpr auto kItself = [](std::string_view text) { return text; };

// Four bytes, as TakeNumber reads them back.
void AppendNumber(std::string& out, uint32_t number) {
  char bytes[sizeof number];
  std::memcpy(bytes, &number, sizeof number);
  out.append(bytes, sizeof number);
}

// `number` in decimal digits.
void AppendDecimal(std::string& out, int32_t number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// The number at the start of `in`, which it then skips.
uint32_t TakeNumber(std::string_view& in) {
  uint32_t number;
  std::memcpy(&number, in.data(), sizeof number);
  in.remove_prefix(sizeof number);
  return number;
}

}  // namespace

TOtherLinks TOtherLinks::Of(const std::vector<THLink>& links) {
  TOtherLinks others;
  for (size_t i = 0; i < links.size(); ++i) {
    const std::string& value = links[i].Value;
    if (IsLocalLink(value)) continue;
    AppendNumber(others.packed_, static_cast<uint32_t>(i));
    AppendNumber(others.packed_, static_cast<uint32_t>(value.size()));
    others.packed_ += value;
  }
  others.packed_.shrink_to_fit();
  return others;
}

std::vector<std::string_view> TOtherLinks::With(const THLocalLinks& local) const {
  std::vector<std::string_view> all;
  all.reserve(local.size());
  size_t nextLocal = 0;
  for (std::string_view rest = packed_; !rest.empty();) {
    const uint32_t index = TakeNumber(rest);
    const uint32_t length = TakeNumber(rest);
    while (all.size() < index && nextLocal < local.size()) all.push_back(local[nextLocal++].Value);
    all.push_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  while (nextLocal < local.size()) all.push_back(local[nextLocal++].Value);
  return all;
}

TTextPool::Id TTextPool::Intern(std::string_view text) {
  const std::lock_guard lock(mutex_);
  if (const auto found = ids_.find(text); found != ids_.end()) return found->second;
  const auto id = static_cast<Id>(texts_.size());
  ids_.emplace(texts_.emplace_back(text), id);
  return id;
}

std::string_view TTextPool::Text(Id id) const {
  const std::lock_guard lock(mutex_);
  return texts_[id];
}

TPageReport TPageReport::Capture(const THTMLFile& page, TTextPool& texts, bool withLinks) {
  TPageReport report;
  report.analysed = true;
  report.doctype = texts.Intern(page.Parser()->DocTypeLabel);
  report.xhtml = page.Parser()->XhtmlMode();
  if (withLinks) report.otherLinks = TOtherLinks::Of(page.Links());
  std::vector<int32_t> offsets;
  const THErrors& errors = *page.Errors();
  report.messages.reserve(static_cast<size_t>(errors.Count()));
  for (int32_t i = 0; i < errors.Count(); ++i) {
    report.messages.push_back({&errors.Defs(i), errors.Positions(i), errors.Lengths(i),
                               texts.Intern(errors.Messages(i))});
    offsets.push_back(errors.Positions(i));
  }
  for (const THLocalLink link : page.LocalLinks)
    if (link.HasPosition) offsets.push_back(link.ValuePos);
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  TLineCounter lines(*page.Page.Text);
  report.places.reserve(offsets.size());
  for (const int32_t offset : offsets) report.places.push_back({offset, lines.At(offset)});
  return report;
}

TTextPlace TPageReport::At(int32_t position) const {
  const auto found = std::ranges::lower_bound(places, position, {}, &Place::offset);
  if (found == places.end() || found->offset != position) return {1, 1};
  return found->at;
}

uint32_t TDisplayNames::AddArgument(std::string shown, size_t replaced) {
  arguments_.push_back({std::move(shown), replaced});
  return static_cast<uint32_t>(arguments_.size() - 1);
}

void TDisplayNames::Bind(const TFileList& list, const std::vector<std::string>& paths,
                         const std::vector<uint32_t>& pathArguments) {
  std::unordered_map<std::string_view, uint32_t> firstArguments;
  for (size_t i = 0; i < paths.size(); ++i) firstArguments.try_emplace(paths[i], pathArguments[i]);
  rowArguments_.assign(static_cast<size_t>(list.Count()), kNone);
  for (int32_t row = 0; row < list.Count(); ++row) {
    const auto found = firstArguments.find(list.Rows(row).Record->FileName);
    if (found != firstArguments.end()) rowArguments_[static_cast<size_t>(row)] = found->second;
  }
}

std::string TDisplayNames::Name(const TFileList& list, int32_t row) const {
  const std::string& path = list.Rows(row).Record->FileName;
  const size_t index = static_cast<size_t>(row);
  if (index >= rowArguments_.size() || rowArguments_[index] == kNone) return path;
  const Argument& argument = arguments_[rowArguments_[index]];
  return std::string(argument.shown).append(path, argument.replaced);
}

int32_t TSiteReport::RowLevel(const TFileListRow& row) {
  return row.Icon >= riLevel0 && row.Icon <= riLevel3 ? row.Icon - riLevel0 : 9;
}

std::vector<TSiteReport::Message> TSiteReport::Messages(int32_t row) const {
  const std::vector<TPageReport::Message>& syntax = pages_[row].messages;
  const THTMLFile* html = list_.Rows(row).Html();
  const THErrors* links = html ? html->Errors() : nullptr;
  // A full list takes no more messages, so the link messages past the room
  // the syntax messages leave are dropped.
  const int32_t room = THErrors::kMaxCount - static_cast<int32_t>(syntax.size());
  const int32_t linkCount = links ? std::clamp(links->Count(), 0, std::max(room, 0)) : 0;
  std::vector<Message> merged;
  merged.reserve(syntax.size() + static_cast<size_t>(linkCount));
  auto next = syntax.begin();
  const auto takeSyntaxUpTo = [&](int32_t position) {
    for (; next != syntax.end() && next->position <= position; ++next)
      merged.push_back({next->def, next->position, next->length, texts_.Text(next->text)});
  };
  // A link message goes after every message at its position or before it.
  for (int32_t i = 0; i < linkCount; ++i) {
    takeSyntaxUpTo(links->Positions(i));
    merged.push_back({&links->Defs(i), links->Positions(i), links->Lengths(i), links->Messages(i)});
  }
  takeSyntaxUpTo(INT32_MAX);
  return merged;
}

void TSiteReport::Begin(std::ostream& out) const {
  if (json_) out << "{\"files\":[";
}

void TSiteReport::PrintRow(std::ostream& out, int32_t row) const {
  if (!json_) {
    PrintRowText(out, row);
    return;
  }
  if (row) out << ',';
  PrintRowJson(out, row);
}

void TSiteReport::End(std::ostream& out) const {
  if (json_) out << "]}\n";
}

void TSiteReport::PrintRowText(std::ostream& out, int32_t row) const {
  if (list_.Rows(row).Html() == nullptr) return;
  const std::string path = PrintableName(names_.Name(list_, row));
  std::string lines;  // the row's lines, written at once
  for (const Message& message : Messages(row)) {
    const TTextPlace at = pages_[row].At(message.position);
    lines += path;
    AppendDecimal(lines += ':', at.Line);
    AppendDecimal(lines += ':', at.Column);
    AppendDecimal(lines += ": ", message.def->code);
    ((lines += ' ') += message.text) += '\n';
  }
  out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
}

void TSiteReport::PrintRowJson(std::ostream& out, int32_t row) const {
  const TFileListRow& item = list_.Rows(row);
  const TPageReport& report = pages_[row];
  const THTMLFile* page = item.Html();
  out << "{\"path\":" << JsonString(names_.Name(list_, row))
      << ",\"kind\":" << item.Record->Kind() << ",\"icon\":" << item.Icon
      << ",\"state\":" << item.StateIcon << ",\"info\":" << JsonString(item.Info)
      << ",\"restored\":" << Bool(item.StateIcon == siRestored && !report.analysed)
      << ",\"checked\":" << Bool(page && page->Checked()) << ",\"localLinks\":";
  if (page == nullptr) {
    out << "[],\"syntaxLevel\":9}";
    return;
  }
  out << JsonArray(page->LocalLinks, kValueOf) << ",\"syntaxLevel\":" << page->SyntaxLevel;
  if (!report.error.empty()) out << ",\"error\":" << JsonString(report.error);
  if (report.analysed) {
    out << ",\"charset\":\"" << CharsetName(page->CharCode()) << "\",\"lineBreak\":\""
        << LineBreakName(page->LineBreak()) << "\",\"roundTrip\":" << Bool(page->RoundTrip())
        << ",\"doctype\":" << JsonString(texts_.Text(report.doctype))
        << ",\"xhtml\":" << Bool(report.xhtml);
  }
  out << ",\"title\":" << JsonString(page->Title()) << ",\"level\":" << RowLevel(item)
      << ",\"anchors\":" << JsonArray(page->Anchors(), kValueOf);
  if (report.analysed)
    out << ",\"links\":" << JsonArray(report.otherLinks.With(page->LocalLinks), kItself);
  out << ",\"messages\":[";
  bool first = true;
  for (const Message& message : Messages(row)) {
    const TTextPlace at = report.At(message.position);
    out << (first ? "" : ",") << "{\"code\":" << message.def->code << ",\"key\":\""
        << message.def->key << "\",\"level\":" << message.def->Level() << ",\"offset\":" << message.position
        << ",\"length\":" << message.length << ",\"line\":" << at.Line
        << ",\"column\":" << at.Column << ",\"text\":" << JsonString(message.text) << '}';
    first = false;
  }
  out << "]}";
}

}  // namespace tarvel
