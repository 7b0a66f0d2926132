#include "cli/SiteReport.h"

#include <algorithm>

namespace tarvel {
namespace {

std::string_view CharsetName(TCharCode code) {
  switch (code) {
    case ccJIS:
    case ccJISOld: return "ISO-2022-JP";
    case ccEUC: return "EUC-JP";
    case ccSJIS: return "Shift_JIS";
    case ccUTF8: return "UTF-8";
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

template <typename Entry>
void PrintValues(std::ostream& out, const std::vector<Entry>& entries) {
  out << '[';
  for (size_t i = 0; i < entries.size(); ++i) {
    if constexpr (std::is_same_v<Entry, std::string>)
      out << (i ? "," : "") << JsonString(entries[i]);
    else
      out << (i ? "," : "") << JsonString(entries[i].Value);
  }
  out << ']';
}

}  // namespace

TPageReport TPageReport::Capture(const THTMLFile& page) {
  TPageReport report;
  report.analysed = true;
  report.doctype = page.Parser()->DocTypeLabel;
  report.xhtml = page.Parser()->XhtmlMode();
  for (const THLink& link : page.Links()) report.links.push_back(link.Value);
  std::vector<int32_t> offsets;
  const THErrors& errors = *page.Errors();
  for (int32_t i = 0; i < errors.Count(); ++i) {
    report.texts += errors.Messages(i);
    report.messages.push_back({errors.Codes(i), errors.Positions(i), errors.Lengths(i),
                               static_cast<uint32_t>(report.texts.size())});
    offsets.push_back(errors.Positions(i));
  }
  for (const THLocalLink& link : page.LocalLinks)
    if (link.HasPosition) offsets.push_back(link.ValuePos);
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  LineCounter lines(*page.Page.Text);
  for (const int32_t offset : offsets) report.positions.emplace_back(offset, lines.At(offset));
  return report;
}

LineCounter::Position TPageReport::At(int32_t position) const {
  const auto found = std::lower_bound(
      positions.begin(), positions.end(), position,
      [](const auto& entry, int32_t offset) { return entry.first < offset; });
  if (found == positions.end() || found->first != position) return {1, 1};
  return found->second;
}

int32_t TSiteReport::RowLevel(const TFileListRow& row) {
  return row.Icon >= riLevel0 && row.Icon <= riLevel3 ? row.Icon - riLevel0 : 9;
}

THErrors TSiteReport::Messages(int32_t row) const {
  THErrors merged;
  const TPageReport& page = pages_[row];
  uint32_t textStart = 0;
  for (const TPageReport::Message& message : page.messages) {
    const std::string_view text(page.texts.data() + textStart, message.textEnd - textStart);
    merged.Add(text, message.code, message.position, message.length, nullptr);
    textStart = message.textEnd;
  }
  if (const THTMLFile* html = list_.Rows(row).Html(); html && html->Errors()) {
    const THErrors& links = *html->Errors();
    for (int32_t i = 0; i < links.Count(); ++i)
      merged.Add(links.Messages(i), links.Codes(i), links.Positions(i), links.Lengths(i), nullptr);
  }
  return merged;
}

const std::string& TSiteReport::DisplayName(const std::string& path) const {
  const auto found = displayNames_.find(path);
  return found == displayNames_.end() ? path : found->second;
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
  const std::string& path = DisplayName(list_.Rows(row).Record->FileName);
  const THErrors messages = Messages(row);
  for (int32_t i = 0; i < messages.Count(); ++i) {
    const LineCounter::Position at = pages_[row].At(messages.Positions(i));
    out << path << ':' << at.line << ':' << at.column << ": " << messages.Codes(i) << ' '
        << messages.Messages(i) << '\n';
  }
}

void TSiteReport::PrintRowJson(std::ostream& out, int32_t row) const {
  const TFileListRow& item = list_.Rows(row);
  const TPageReport& report = pages_[row];
  const THTMLFile* page = item.Html();
  out << "{\"path\":" << JsonString(DisplayName(item.Record->FileName))
      << ",\"kind\":" << item.Record->Kind() << ",\"icon\":" << item.Icon
      << ",\"state\":" << item.StateIcon << ",\"info\":" << JsonString(item.Info)
      << ",\"restored\":" << Bool(item.StateIcon == siRestored && !report.analysed)
      << ",\"checked\":" << Bool(page && page->Checked()) << ",\"localLinks\":";
  PrintValues(out, page ? page->LocalLinks : std::vector<THLocalLink>());
  out << ",\"syntaxLevel\":" << (page ? page->SyntaxLevel : 9);
  if (page == nullptr) {
    out << '}';
    return;
  }
  if (!report.error.empty()) out << ",\"error\":" << JsonString(report.error);
  if (report.analysed) {
    out << ",\"charset\":\"" << CharsetName(page->CharCode()) << "\",\"lineBreak\":\""
        << LineBreakName(page->LineBreak()) << "\",\"roundTrip\":" << Bool(page->RoundTrip())
        << ",\"doctype\":" << JsonString(report.doctype) << ",\"xhtml\":" << Bool(report.xhtml);
  }
  out << ",\"title\":" << JsonString(page->Title()) << ",\"level\":" << RowLevel(item)
      << ",\"anchors\":";
  PrintValues(out, page->Anchors());
  if (report.analysed) {
    out << ",\"links\":";
    PrintValues(out, report.links);
  }
  out << ",\"messages\":[";
  const THErrors messages = Messages(row);
  for (int32_t i = 0; i < messages.Count(); ++i) {
    const LineCounter::Position at = report.At(messages.Positions(i));
    out << (i ? "," : "") << "{\"code\":" << messages.Codes(i)
        << ",\"level\":" << MessageLevel(messages.Codes(i))
        << ",\"offset\":" << messages.Positions(i) << ",\"length\":" << messages.Lengths(i)
        << ",\"line\":" << at.line << ",\"column\":" << at.column
        << ",\"text\":" << JsonString(messages.Messages(i)) << '}';
  }
  out << "]}";
}

}  // namespace tarvel
