// {"files":[...]}: every row of the list with its results.
#include "cli/CheckReport.h"
#include "cli/report/ReportWriters.h"
#include "files/CharCode.h"

namespace tarvel {
namespace {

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

// ,"messages":[...] of the row.
void Messages(std::ostream& out, const TFinishedRow& row) {
  out << ",\"messages\":[";
  bool first = true;
  for (const TReportedMessage& message : row.messages) {
    out << (first ? "" : ",") << "{\"code\":" << message.def->code << ",\"key\":\""
        << message.def->key << "\",\"level\":" << message.def->Level()
        << ",\"offset\":" << message.position << ",\"length\":" << message.length
        << ",\"line\":" << message.start.Line << ",\"column\":" << message.start.Column
        << ",\"text\":" << JsonString(message.text) << '}';
    first = false;
  }
  out << ']';
}

class TJsonReport : public TListReport {
 public:
  using TListReport::TListReport;

  void Begin(std::ostream& out) override { out << "{\"files\":["; }
  void Row(std::ostream& out, const TFinishedRow& row) override;
  // "orphans" follows "files", the paths of the rows as shown; End closes
  // either list.
  void Orphans(std::ostream& out, const std::vector<int32_t>& rows) override {
    out << "],\"orphans\":[";
    for (size_t i = 0; i < rows.size(); ++i)
      out << (i == 0 ? "" : ",") << JsonString(ShownName(rows[i]));
  }
  void End(std::ostream& out) override { out << "]}\n"; }
  TPageCapture::Extras Needs() const override { return {.otherLinks = true}; }
};

void TJsonReport::Row(std::ostream& out, const TFinishedRow& row) {
  const TFileListRow& item = row.item;
  const THTMLFile* page = item.Html();
  if (row.row) out << ',';
  out << "{\"path\":" << JsonString(ShownName(row)) << ",\"kind\":" << item.Record->Kind()
      << ",\"icon\":" << item.Icon << ",\"state\":" << item.StateIcon
      << ",\"info\":" << JsonString(item.Info)
      << ",\"restored\":" << Bool(item.StateIcon == siRestored && !row.analysed)
      << ",\"checked\":" << Bool(page && page->Checked()) << ",\"localLinks\":";
  if (page == nullptr) {
    out << "[],\"syntaxLevel\":9";
    if (row.sheet) Messages(out, row);
    out << '}';
    return;
  }
  out << JsonArray(page->LocalLinks, kValueOf) << ",\"syntaxLevel\":" << page->SyntaxLevel;
  if (!row.error.empty()) out << ",\"error\":" << JsonString(row.error);
  if (row.analysed) {
    out << ",\"charset\":\"" << CharCodeName(page->CharCode()) << "\",\"lineBreak\":\""
        << LineBreakName(page->LineBreak()) << "\",\"roundTrip\":" << Bool(page->RoundTrip())
        << ",\"doctype\":" << JsonString(row.doctype) << ",\"xhtml\":" << Bool(row.xhtml);
  }
  out << ",\"title\":" << JsonString(page->Title()) << ",\"level\":" << row.level
      << ",\"anchors\":" << JsonArray(page->Anchors(), kValueOf);
  if (row.analysed) out << ",\"links\":" << JsonArray(row.links, kItself);
  Messages(out, row);
  out << '}';
}

}  // namespace

std::unique_ptr<TReportWriter> MakeJsonReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<TJsonReport>(list, names);
}

}  // namespace tarvel
