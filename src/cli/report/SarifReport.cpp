// SARIF 2.1.0, the format of code-scanning views: one run whose tool lists
// every message of the catalogue as a rule (its key as the id), and a result
// per message with its rule, level, file and region. Columns count
// characters, as the run's columnKind says.
#include <filesystem>
#include <system_error>

#include "TarvelVersion.h"
#include "cli/CheckReport.h"
#include "cli/Severity.h"
#include "cli/report/ReportWriters.h"
#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

// `path` with every byte but the unreserved characters of URIs and "/"
// percent-encoded: bytes that are not UTF-8 included, so that any file name
// gives a valid URI.
std::string UriPath(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      out += byte;
    } else {
      ((out += '%') += kDigits[c >> 4]) += kDigits[c & 15];
    }
  }
  return out;
}

// The current folder with a "/" at its end; empty when it cannot be told
// (it was removed), and then every file has an absolute URI.
std::string CurrentFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (error || folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string RulesJson() {
  std::string rules = "[";
  for (const TMessageDef* def : MessageCatalogue()) {
    if (rules.size() > 1) rules += ',';
    ((rules += "{\"id\":\"") += def->key) += "\",\"shortDescription\":{\"text\":";
    ((rules += JsonString(def->text)) += "},\"defaultConfiguration\":{\"level\":\"") +=
        SeverityName(SeverityOf(*def));
    AppendDecimal(rules += "\"},\"properties\":{\"code\":", def->code);
    AppendDecimal(rules += ",\"level\":", def->Level());
    rules += "}}";
  }
  return rules += ']';
}

class TSarifReport : public TListReport {
 public:
  TSarifReport(const TFileList& list, const TDisplayNames& names)
      : TListReport(list, names), root_(CurrentFolder()) {}

  void Begin(std::ostream& out) override;
  void Row(std::ostream& out, const TFinishedRow& row) override;
  // The run's properties list them by their artifact locations.
  void Orphans(std::ostream& out, const std::vector<int32_t>& rows) override {
    out << "],\"properties\":{\"orphans\":[";
    for (size_t i = 0; i < rows.size(); ++i)
      out << (i == 0 ? "" : ",") << ArtifactLocation(FullPath(rows[i]));
    out << "]";
    orphans_ = true;
  }
  void End(std::ostream& out) override { out << (orphans_ ? "}}]}\n" : "]}]}\n"); }
  TPageCapture::Extras Needs() const override { return {.spanEnds = true}; }

 private:
  // The artifactLocation of a file: relative to SRCROOT, the current
  // folder, when it lies below it, an absolute file: URI otherwise.
  std::string ArtifactLocation(const std::string& path) const;

  const std::string root_;
  bool firstResult_ = true;
  bool orphans_ = false;
};

void TSarifReport::Begin(std::ostream& out) {
  out << "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
         "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"tarvel-check\",\"version\":\""
      << kTarvelVersion << "\",\"rules\":" << RulesJson() << "}},";
  if (!root_.empty())
    out << "\"originalUriBaseIds\":{\"SRCROOT\":{\"uri\":\"file://" << UriPath(root_) << "\"}},";
  out << "\"columnKind\":\"unicodeCodePoints\",\"results\":[";
}

std::string TSarifReport::ArtifactLocation(const std::string& path) const {
  if (!root_.empty() && path.starts_with(root_))
    return "{\"uri\":\"" + UriPath(std::string_view(path).substr(root_.size())) +
           "\",\"uriBaseId\":\"SRCROOT\"}";
  return "{\"uri\":\"file://" + UriPath(path) + "\"}";
}

void TSarifReport::Row(std::ostream& out, const TFinishedRow& row) {
  if (!HasResults(row) || row.messages.empty()) return;
  const std::string location = ArtifactLocation(FullPath(row));
  std::string results;
  for (const TReportedMessage& message : row.messages) {
    if (!firstResult_) results += ',';
    firstResult_ = false;
    ((results += "{\"ruleId\":\"") += message.def->key) += '"';
    AppendDecimal(results += ",\"ruleIndex\":", MessageIndex(*message.def));
    ((results += ",\"level\":\"") += SeverityName(SeverityOf(*message.def))) += '"';
    ((results += ",\"message\":{\"text\":") += JsonString(message.text)) += '}';
    ((results += ",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":") += location);
    AppendDecimal(results += ",\"region\":{\"startLine\":", message.start.Line);
    AppendDecimal(results += ",\"startColumn\":", message.start.Column);
    AppendDecimal(results += ",\"endLine\":", message.end.Line);
    AppendDecimal(results += ",\"endColumn\":", message.end.Column);
    results += "}}}]}";
  }
  out.write(results.data(), static_cast<std::streamsize>(results.size()));
}

}  // namespace

std::unique_ptr<TReportWriter> MakeSarifReport(const TFileList& list, const TDisplayNames& names) {
  return std::make_unique<TSarifReport>(list, names);
}

}  // namespace tarvel
