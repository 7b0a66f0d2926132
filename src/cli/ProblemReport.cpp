#include "cli/ProblemReport.h"

#include <map>
#include <string_view>

#include "cli/CheckReport.h"
#include "files/MessageCatalogue.h"
#include "files/MessageExplanations.h"

namespace tarvel {
namespace {

constexpr std::string_view kHead =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<title>Tarvel チェック結果</title>\n<style>\n"
    "body { font-family: sans-serif; margin: 1em 2em; }\n"
    "table { border-collapse: collapse; margin-bottom: 1em; }\n"
    "th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
    "th { background: #eee; }\n"
    ".level-0, .level-1, .level-2 { color: #b00; }\n"
    ".level-3 { color: #666; }\n"
    "</style>\n</head>\n<body>\n<h1>Tarvel チェック結果</h1>\n";

std::string Number(int64_t value) { return std::to_string(value); }

void AppendCell(std::string& out, std::string_view text) { ((out += "<td>") += text) += "</td>"; }

// The summary line, and its numbers as attributes for whoever reads the
// report back.
void AppendSummary(std::string& out, const TSiteSummary& summary, int64_t messages) {
  out += "<p id=\"summary\" data-pages=\"" + Number(summary.pages) + "\" data-error-pages=\"" +
         Number(summary.errorPages) + "\" data-warning-pages=\"" + Number(summary.warningPages) +
         "\" data-broken-link-pages=\"" + Number(summary.brokenLinkPages) +
         "\" data-suppressed=\"" + Number(summary.suppressed) + "\" data-messages=\"" +
         Number(messages) + "\">" + XmlText(SiteSummaryText(summary)) + "</p>\n";
}

void AppendCountsPerKey(std::string& out, const TSiteFindings& findings, const TFileList& list) {
  std::map<uint16_t, int64_t> counts;  // by catalogue row: in code order
  for (int32_t row = 0; row < list.Count(); ++row)
    for (const TFinding& finding : findings.Of(list.Rows(row)).messages) ++counts[finding.def];
  if (counts.empty()) return;
  out +=
      "<h2>メッセージ別の件数</h2>\n<table id=\"counts\">\n"
      "<tr><th>コード</th><th>キー</th><th>レベル</th><th>件数</th><th>メッセージ</th></tr>\n";
  for (const auto& [def, count] : counts) {
    const TMessageDef& row = *MessageCatalogue()[def];
    out += "<tr class=\"level-" + Number(row.Level()) + "\" data-key=\"" + std::string(row.key) +
           "\">";
    AppendCell(out, Number(row.code));
    AppendCell(out, row.key);
    AppendCell(out, Number(row.Level()));
    AppendCell(out, Number(count));
    AppendCell(out, XmlText(row.text));
    out += "</tr>\n";
  }
  out += "</table>\n";
}

void AppendPage(std::string& out, int32_t row, const TRowFindings& found, const std::string& name) {
  const TRowCounts& counts = found.counts;
  out += "<section class=\"page\" data-path=\"" + XmlText(name) + "\" data-errors=\"" +
         Number(counts.errors) + "\" data-warnings=\"" + Number(counts.warnings) +
         "\" data-broken-links=\"" + Number(counts.brokenLinks) + "\">\n<h2 id=\"page-" +
         Number(row) + "\">" + XmlText(name) + "</h2>\n<p>エラー " + Number(counts.errors) +
         ", 警告 " + Number(counts.warnings) + ", リンク切れ " + Number(counts.brokenLinks) +
         "</p>\n";
  if (!found.error.empty()) out += "<p class=\"level-0\">" + XmlText(found.error) + "</p>\n";
  if (!found.messages.empty()) {
    out +=
        "<table>\n<tr><th>行</th><th>桁</th><th>レベル</th><th>コード</th><th>キー</th>"
        "<th>メッセージ</th></tr>\n";
    for (const TFinding& finding : found.messages) {
      const TMessageDef& def = finding.Def();
      out += "<tr class=\"message level-" + Number(def.Level()) + "\">";
      AppendCell(out, Number(finding.start.Line));
      AppendCell(out, Number(finding.start.Column));
      AppendCell(out, Number(def.Level()));
      AppendCell(out, Number(def.code));
      AppendCell(out, def.key);
      AppendCell(out, XmlText(finding.text));
      out += "</tr>\n";
    }
    out += "</table>\n";
  }
  out += "</section>\n";
}

// Quoted, with a leading "'" where a spreadsheet would read the text as a
// formula: the names and messages come from the pages, which anyone may
// have written.
std::string CsvField(std::string_view text) {
  std::string field = "\"";
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    field += '\'';
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field += '"';
}

}  // namespace

std::string ProblemReportHtml(const TSiteFindings& findings, const TFileList& list,
                              const TRowName& name) {
  std::string out(kHead);
  AppendSummary(out, findings.Summary(list), findings.MessageCount(list));
  AppendCountsPerKey(out, findings, list);
  for (int32_t row = 0; row < list.Count(); ++row) {
    const TRowFindings& found = findings.Of(list.Rows(row));
    if (found.messages.empty() && found.error.empty()) continue;
    AppendPage(out, row, found, name(row));
  }
  return out += "</body>\n</html>\n";
}

std::string ProblemReportCsv(const TSiteFindings& findings, const TFileList& list,
                             const TRowName& name) {
  std::string out = "ファイル,行,桁,レベル,コード,キー,メッセージ\r\n";
  for (int32_t row = 0; row < list.Count(); ++row) {
    const TRowFindings& found = findings.Of(list.Rows(row));
    if (found.messages.empty()) continue;
    const std::string file = CsvField(name(row));
    for (const TFinding& finding : found.messages) {
      const TMessageDef& def = finding.Def();
      out += file + ',' + Number(finding.start.Line) + ',' + Number(finding.start.Column) + ',' +
             Number(def.Level()) + ',' + Number(def.code) + ',' + std::string(def.key) + ',' +
             CsvField(finding.text) + "\r\n";
    }
  }
  return out;
}

}  // namespace tarvel
