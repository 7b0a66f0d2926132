#include "files/CheckRecords.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "defs/ProgramSettings.h"
#include "files/FileList.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

std::unique_ptr<TDataNode> EmptyTree() { return std::make_unique<TDataNode>("Root"); }

std::string RecordKey(const std::string& fileName) { return "Files\\" + URLEscape(fileName); }

// Each entry's Value followed by CR LF.
template <typename Entries>
std::string LinesText(const Entries& entries) {
  std::string text;
  for (const auto& entry : entries) (text += entry.Value) += "\r\n";
  return text;
}

// The stamp a record was made with; none when its Age or Size is missing
// or no number (a record of an older form, or one cut short) or its Age is
// no real time: 0 marks a page recorded with unsaved changes, and CurrentAge
// gives 0 for a time it cannot hold; -1 is a missing file.
std::optional<TFileStamp> RecordedStamp(const TDataNode& record) {
  const std::optional<int64_t> time = record.ReadInteger64("Age");
  const std::optional<int64_t> size = record.ReadInteger64("Size");
  if (!time || !size || *time == 0 || *time == -1) return std::nullopt;
  return TFileStamp{*time, *size};
}

// The level a record keeps is the one left after suppression, so it stands
// only under the rules it was made with. Most pages have none, and their
// records no field: records of before suppression still match.
std::string SuppressionRules(THTMLFile& file) {
  return file.Suppression == nullptr ? std::string() : file.Suppression->RulesFor(file.FileName);
}

std::string RecordedRules(const TDataNode& record) {
  const TDataNode* rules = record.FindNode("Ignore");
  return rules == nullptr ? std::string() : rules->Value;
}

}  // namespace

TCheckRecords::TCheckRecords(std::string fileName)
    : fileName_(std::move(fileName)), tree_(EmptyTree()) {}

void TCheckRecords::Read() {
  read_ = true;
  std::error_code error;
  if (fileName_.empty() || !std::filesystem::exists(fileName_, error)) return;
  try {
    tree_->LoadFromFile(fileName_);
    // The reader takes any bytes; a file of records has its Files node.
    if (tree_->FindNode("Files") == nullptr && std::filesystem::file_size(fileName_, error) > 0) {
      tree_ = EmptyTree();
      readFailure_ = FilesText::NoRecordForm;
    }
  } catch (const EInOutError& failure) {
    tree_ = EmptyTree();
    readFailure_ = failure.Reason;
    unreadable_ = true;
  } catch (const std::exception& failure) {
    tree_ = EmptyTree();
    readFailure_ = failure.what();
  }
}

void TCheckRecords::Load() {
  if (!read_) Read();
  pending_ = false;
}

bool TCheckRecords::Restore(THTMLFile& file, TFileListRow& row) {
  if (tree_->Count() == 0) return false;  // nothing recorded: no key to make
  try {
    const TDataNode* record = tree_->FindNode(RecordKey(file.FileName));
    if (record == nullptr) return false;
    const std::optional<TFileStamp> stamp = RecordedStamp(*record);
    if (!stamp || *stamp != file.CurrentAge()) return false;
    if (RecordedRules(*record) != SuppressionRules(file)) return false;
    // A record of the other check, strict or default, holds another verdict.
    if ((record->ReadValue("Strict") == "1") != file.StrictMode()) return false;
    const std::optional<int64_t> syntaxLevel = record->ReadInteger64("Err");
    const TDataNode* title = record->FindNode("Title");
    const TDataNode* anchors = record->FindNode("Anchors");
    const TDataNode* links = record->FindNode("Links");
    if (!syntaxLevel || !std::in_range<int32_t>(*syntaxLevel) || title == nullptr ||
        anchors == nullptr || links == nullptr)
      return false;
    file.RestoreResults(title->Value, TextLines(anchors->Value), TextLines(links->Value),
                        static_cast<int32_t>(*syntaxLevel), *stamp);
    const TDataNode* base = record->FindNode("Base");
    file.Base = base != nullptr ? base->Value : std::string();
    file.Html5 = record->ReadValue("Html5") == "1";
    row.Title = file.Title();
    row.Icon = LevelIcon(file.SyntaxLevel);
    row.StateIcon = siRestored;
    return true;
  } catch (const std::exception&) {
    file.ForgetResults();
    return false;
  }
}

void TCheckRecords::Write(const TFileList& list, int32_t maxCount) {
  if (pending_ || unreadable_) return;
  for (int32_t i = 0; i < list.Count(); ++i) {
    THTMLFile* page = list.Rows(i).Html();
    if (page == nullptr || !page->Checked()) continue;
    TDataNode* record = tree_->WriteValue(RecordKey(page->FileName), "");
    // Written anew, in its place: a record of an older form has other fields.
    record->DeleteFirstChildren(static_cast<size_t>(record->Count()));
    record->WriteInteger("Age", page->IsModified() ? 0 : page->CheckedAge.Time);
    record->WriteInteger("Size", page->CheckedAge.Size);
    record->WriteValue("Anchors", LinesText(page->Anchors()));
    record->WriteValue("Links", LinesText(page->LocalLinks));
    record->WriteValue("Title", page->Title());
    record->WriteInteger("Err", page->SyntaxLevel);
    if (!page->Base.empty()) record->WriteValue("Base", page->Base);
    if (page->Html5) record->WriteInteger("Html5", 1);
    if (const std::string rules = SuppressionRules(*page); !rules.empty())
      record->WriteValue("Ignore", rules);
    if (page->CheckedStrict) record->WriteInteger("Strict", 1);
  }
  TDataNode* files = tree_->FindNode("Files");
  if (files == nullptr) return;
  if (files->Count() > maxCount)
    files->DeleteFirstChildren(static_cast<size_t>(files->Count() - std::max(maxCount, 0)));
  tree_->SaveToFile(fileName_);
}

void TCheckRecords::Clear() {
  // The record file may be a device or a link given in its place, which
  // must stay: only a regular file is ours to delete.
  std::error_code ignored;
  if (std::filesystem::symlink_status(fileName_, ignored).type() ==
      std::filesystem::file_type::regular)
    std::filesystem::remove(fileName_, ignored);
  unreadable_ = unreadable_ && std::filesystem::exists(fileName_, ignored);
  tree_ = EmptyTree();
}

int32_t MaxRecordCount(std::string_view setting) {
  return SettingNumber(TSettingId::MaxRecCount, setting);
}

std::string RecordFilePath() {
  return (std::filesystem::path(SettingsFolder()) / "tarvel.lst").string();
}

}  // namespace tarvel
