#include "files/FileList.h"

#include <algorithm>

#include "files/CheckRecords.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"

namespace tarvel {
namespace {

template <typename T>
int32_t Sign(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// The entries of a ";"-separated list the way a string list takes its text
// with every ";" made a line break: a trailing ";" adds no empty entry.
std::vector<std::string> SplitExtensions(std::string_view value) {
  std::vector<std::string> list;
  while (!value.empty()) {
    const size_t semicolon = value.find(';');
    list.emplace_back(value.substr(0, semicolon));
    if (semicolon == std::string_view::npos) break;
    value.remove_prefix(semicolon + 1);
  }
  return list;
}

}  // namespace

TExtensionLists LoadExtensionLists(const TDataNode& dataTree) {
  const auto list = [&dataTree](std::string_view name) {
    return SplitExtensions(dataTree.ReadValue(std::string("Settings\\current\\Ext\\") += name));
  };
  return {list("HTML"), list("Text"), list("Image"), list("Exclude")};
}

int32_t LevelIcon(int32_t level) {
  return level >= 0 && level <= 3 ? riLevel0 + level : riNoMessage;
}

int32_t KindIcon(THFileKind kind) {
  switch (kind) {
    case fkHTML: return riHTML;
    case fkText: return riText;
    case fkImage: return riImage;
    default: return riUnknown;
  }
}

std::string_view KindText(THFileKind kind) {
  switch (kind) {
    case fkHTML: return FilesText::KindHTML;
    case fkText: return FilesText::KindText;
    case fkImage: return FilesText::KindImage;
    default: return {};
  }
}

THTMLFile* TFileListRow::Html() const {
  return Record && Record->Kind() == fkHTML ? static_cast<THTMLFile*>(Record.get()) : nullptr;
}

int32_t ListView1Compare(const TFileListRow& item1, const TFileListRow& item2) {
  // std::string compares bytes as unsigned char, so upper case sorts first.
  return 16 * Sign(item1.Record->Kind(), item2.Record->Kind()) +
         8 * Sign(item1.Record->Folder(), item2.Record->Folder()) +
         2 * Sign(item1.Record->Name(), item2.Record->Name());
}

TFileList::TFileList(const TDataNode& dataTree, TCheckRecords& records)
    : DataTree(dataTree), Records(records), Exts(LoadExtensionLists(dataTree)) {}

TFileList::~TFileList() = default;

THFile* TFileList::FindFile(std::string_view fileName) const {
  const auto found = index_.find(fileName);
  return found == index_.end() ? nullptr : found->second;
}

int32_t TFileList::AddRow(std::unique_ptr<THFile> record) {
  TFileListRow& row = rows_.emplace_back();
  row.Icon = KindIcon(record->Kind());
  index_.emplace(record->FileName, record.get());  // keeps an earlier row's record
  row.Record = std::move(record);
  return Count() - 1;
}

void TFileList::Sort() {
  // Folder() and Name() build strings: compare on keys made once per row.
  struct Key {
    int32_t kind;
    std::string folder, name;
    size_t row;
    auto operator<=>(const Key&) const = default;
  };
  std::vector<Key> keys;
  keys.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const THFile& record = *rows_[i].Record;
    keys.push_back({record.Kind(), record.Folder(), record.Name(), i});
  }
  std::sort(keys.begin(), keys.end());
  std::vector<TFileListRow> sorted;
  sorted.reserve(rows_.size());
  for (const Key& key : keys) sorted.push_back(std::move(rows_[key.row]));
  rows_ = std::move(sorted);
  if (OnRowsReset) OnRowsReset();
}

void TFileList::ShowItemLevel(int32_t row) {
  TFileListRow& item = Rows(row);
  if (THTMLFile* page = item.Html()) item.Icon = LevelIcon(page->UpdateLevel());
  RowChanged(row);
}

}  // namespace tarvel
