#include "cli/SiteReport.h"

#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "cli/CheckReport.h"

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

// `number` in decimal digits.
void AppendDecimal(std::string& out, int32_t number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

}  // namespace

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

namespace {

// One line per message: PATH:LINE:COLUMN: CODE TEXT.
class TTextReport : public TReportWriter {
 public:
  TTextReport(const TFileList& list, const TDisplayNames& names) : list_(list), names_(names) {}

  void Row(std::ostream& out, const TFinishedRow& row) override {
    if (row.item.Html() == nullptr) return;
    const std::string path = PrintableName(names_.Name(list_, row.row));
    std::string lines;  // the row's lines, written at once
    for (const TReportedMessage& message : row.messages) {
      lines += path;
      AppendDecimal(lines += ':', message.start.Line);
      AppendDecimal(lines += ':', message.start.Column);
      AppendDecimal(lines += ": ", message.def->code);
      ((lines += ' ') += message.text) += '\n';
    }
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  }

 private:
  const TFileList& list_;
  const TDisplayNames& names_;
};

// {"files":[...]} with an object per row.
class TJsonReport : public TReportWriter {
 public:
  TJsonReport(const TFileList& list, const TDisplayNames& names) : list_(list), names_(names) {}

  void Begin(std::ostream& out) override { out << "{\"files\":["; }
  void Row(std::ostream& out, const TFinishedRow& row) override;
  void End(std::ostream& out) override { out << "]}\n"; }
  TPageCapture::Extras Needs() const override { return {.otherLinks = true}; }

 private:
  const TFileList& list_;
  const TDisplayNames& names_;
};

void TJsonReport::Row(std::ostream& out, const TFinishedRow& row) {
  const TFileListRow& item = row.item;
  const THTMLFile* page = item.Html();
  if (row.row) out << ',';
  out << "{\"path\":" << JsonString(names_.Name(list_, row.row))
      << ",\"kind\":" << item.Record->Kind() << ",\"icon\":" << item.Icon
      << ",\"state\":" << item.StateIcon << ",\"info\":" << JsonString(item.Info)
      << ",\"restored\":" << Bool(item.StateIcon == siRestored && !row.analysed)
      << ",\"checked\":" << Bool(page && page->Checked()) << ",\"localLinks\":";
  if (page == nullptr) {
    out << "[],\"syntaxLevel\":9}";
    return;
  }
  out << JsonArray(page->LocalLinks, kValueOf) << ",\"syntaxLevel\":" << page->SyntaxLevel;
  if (!row.error.empty()) out << ",\"error\":" << JsonString(row.error);
  if (row.analysed) {
    out << ",\"charset\":\"" << CharsetName(page->CharCode()) << "\",\"lineBreak\":\""
        << LineBreakName(page->LineBreak()) << "\",\"roundTrip\":" << Bool(page->RoundTrip())
        << ",\"doctype\":" << JsonString(row.doctype) << ",\"xhtml\":" << Bool(row.xhtml);
  }
  out << ",\"title\":" << JsonString(page->Title()) << ",\"level\":" << row.level
      << ",\"anchors\":" << JsonArray(page->Anchors(), kValueOf);
  if (row.analysed) out << ",\"links\":" << JsonArray(row.links, kItself);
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
  out << "]}";
}

template <typename Writer>
std::unique_ptr<TReportWriter> Make(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<Writer>(list, names);
}

constexpr TReportFormat kReportFormats[] = {
    {"text", Make<TTextReport>},
    {"json", Make<TJsonReport>},
};

}  // namespace

std::span<const TReportFormat> ReportFormats() { return kReportFormats; }

const TReportFormat* FindReportFormat(std::string_view name) {
  for (const TReportFormat& format : kReportFormats)
    if (format.name == name) return &format;
  return nullptr;
}

}  // namespace tarvel
