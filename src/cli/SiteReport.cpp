#include "cli/SiteReport.h"

#include <algorithm>
#include <unordered_map>

#include "cli/report/ReportWriters.h"

namespace tarvel {

uint32_t TDisplayNames::AddArgument(std::string shown, size_t replaced) {
  arguments_.push_back({std::move(shown), replaced});
  return static_cast<uint32_t>(arguments_.size() - 1);
}

void TDisplayNames::Bind(const TFileList& list, const std::vector<std::string>& paths,
                         const std::vector<uint32_t>& pathArguments) {
  std::unordered_map<std::string_view, uint32_t> firstArguments;
  // When two arguments lead to the same path, the first one names it.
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
  // A row without an argument, or one past those bound, shows its full path.
  if (index >= rowArguments_.size() || rowArguments_[index] == kNone) return path;
  const Argument& argument = arguments_[rowArguments_[index]];
  // With shown "site/" and replaced 10, "/srv/site/a.html" becomes "site/a.html".
  return std::string(argument.shown).append(path, argument.replaced);
}

namespace {

constexpr TReportFormat kReportFormats[] = {
    {"text", MakeTextReport, "1メッセージ1行、ファイル:行:桁: コード メッセージ (既定)"},
    {"gnu", MakeGnuReport, "1メッセージ1行、ファイル:行:桁: 重大度: メッセージ [キー]"},
    {"json", MakeJsonReport, "リストの全ファイルとその結果"},
    {"checkstyle", MakeCheckstyleReport, "Checkstyle 4.3 のXML"},
    {"junit", MakeJunitReport, "JUnit のXML (1ページ1テストケース)"},
    {"sarif", MakeSarifReport, "SARIF 2.1.0"},
    {"html", MakeHtmlReport, "1ファイルのHTML (集計、メッセージ別の件数、ページごとの一覧)"},
};

}  // namespace

std::span<const TReportFormat> ReportFormats() { return kReportFormats; }

const TReportFormat* FindReportFormat(std::string_view name) {
  for (const TReportFormat& format : kReportFormats)
    if (format.name == name) return &format;
  return nullptr;
}

std::string ReportFormatsHelp() {
  std::string help;
  for (const TReportFormat& format : kReportFormats) {
    help += "      ";
    help += format.name;
    help.append(std::max<size_t>(12 - format.name.size(), 1), ' ');
    (help += format.summary) += '\n';
  }
  return help;
}

}  // namespace tarvel
