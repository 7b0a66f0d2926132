#include "files/FileList.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "defs/ProgramSettings.h"
#include "files/CheckRecords.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"
#include "parse/TextUtils.h"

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

// The part of the file name after its last "."; empty without one.
std::string_view Extension(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

bool InList(const std::vector<std::string>& list, std::string_view extension) {
  return std::ranges::any_of(
      list, [extension](const std::string& entry) { return SameIgnoringCase(entry, extension); });
}

// The record for `path` by its extension; nullptr when it is excluded.
std::unique_ptr<THFile> NewRecord(const std::string& path, const TExtensionLists& exts,
                                  const TDataNode& dataTree) {
  const std::string_view extension = Extension(path);
  if (InList(exts.HTML, extension)) return std::make_unique<THTMLFile>(path, dataTree);
  if (InList(exts.Text, extension)) return std::make_unique<THTextFile>(path);
  if (InList(exts.Image, extension)) return std::make_unique<THImageFile>(path);
  if (InList(exts.Exclude, extension)) return nullptr;
  return std::make_unique<THFile>(path);
}

// `selected` without duplicates and rows that do not exist, the last first.
std::vector<int32_t> RowsFromLast(std::vector<int32_t> selected, int32_t count) {
  std::erase_if(selected, [count](int32_t row) { return row < 0 || row >= count; });
  std::ranges::sort(selected, std::greater<>());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  return selected;
}

enum class TRemoveStep { Remove, Keep, Stop };

// Whether the row of `record` goes: a record open in an editor stays, one
// with unsaved changes goes as the user answers. An answer of All sets
// `askNoMore`.
TRemoveStep RemoveStep(THFile& record, const TRemoveQuestion& ask, bool& askNoMore) {
  auto* text = dynamic_cast<THTextFile*>(&record);
  if (text == nullptr) return TRemoveStep::Remove;
  if (text->State() == THTextFileState::Editing) return TRemoveStep::Keep;
  if (askNoMore || !text->IsModified()) return TRemoveStep::Remove;
  if (!ask) return TRemoveStep::Keep;  // nobody to confirm: unsaved work stays
  switch (ask(FormatMessage(FilesText::RemoveUnsaved, {text->FileName}))) {
    case TRemoveAnswer::Cancel: return TRemoveStep::Stop;
    case TRemoveAnswer::No: return TRemoveStep::Keep;
    case TRemoveAnswer::All: askNoMore = true; return TRemoveStep::Remove;
    case TRemoveAnswer::Yes: return TRemoveStep::Remove;
  }
  return TRemoveStep::Remove;
}

}  // namespace

TExtensionLists LoadExtensionLists(const TDataNode& dataTree) {
  const auto list = [&dataTree](TSettingId id) {
    return SplitExtensions(dataTree.ReadValue(SettingTreePath(id)));
  };
  return {list(TSettingId::ExtHTML), list(TSettingId::ExtText), list(TSettingId::ExtImage),
          list(TSettingId::ExtExclude)};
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

THTextFile* TFileListRow::StyleSheet() const {
  return Record && Record->Kind() == fkText && SameIgnoringCase(Extension(Record->FileName), "css")
             ? static_cast<THTextFile*>(Record.get())
             : nullptr;
}

int32_t ListView1Compare(const TFileListRow& item1, const TFileListRow& item2) {
  // std::string compares bytes as unsigned char, so upper case sorts first.
  return 16 * Sign(item1.Record->Kind(), item2.Record->Kind()) +
         8 * Sign(item1.Record->Folder(), item2.Record->Folder()) +
         2 * Sign(item1.Record->Name(), item2.Record->Name());
}

TFileList::TFileList(const TDataNode& dataTree, TCheckRecords& records)
    : DataTree(dataTree),
      Records(records),
      Exts(LoadExtensionLists(dataTree)),
      Sites(LoadSiteRoots(dataTree)) {}

TFileList::~TFileList() = default;

THFile* TFileList::FindFile(std::string_view fileName) const {
  const auto found = index_.find(fileName);
  return found == index_.end() ? nullptr : found->second;
}

const TSiteRoot* TFileList::SiteFor(std::string_view fileName) const {
  if (const TSiteRoot* root = Sites.For(fileName)) return root;
  const TProjectFile* project =
      Suppression.Projects.For(fileName.substr(0, fileName.rfind('/') + 1));
  const TSiteRoot* site = project != nullptr ? project->Site() : nullptr;
  return site != nullptr && fileName.starts_with(site->Folder) ? site : nullptr;
}

std::vector<int32_t> TFileList::OrphanRows() const {
  static const std::vector<std::string> kUsualIndexFiles = SplitIndexFiles("");
  std::vector<int32_t> orphans;
  for (int32_t row = 0; row < Count(); ++row) {
    const THFile& record = *Rows(row).Record;
    if (record.Linked()) continue;
    const TSiteRoot* site = SiteFor(record.FileName);
    const std::vector<std::string>& index = site != nullptr ? site->IndexFiles : kUsualIndexFiles;
    if (std::ranges::find(index, record.Name()) == index.end()) orphans.push_back(row);
  }
  return orphans;
}

THFile* TFileList::FindFileFoldingCase(std::string_view fileName) const {
  const std::lock_guard lock(foldedMutex_);
  if (!foldedValid_) {
    foldedIndex_.clear();
    foldedIndex_.reserve(rows_.size());
    for (const TFileListRow& row : rows_)
      foldedIndex_.try_emplace(LowerAsciiText(row.Record->FileName), row.Record.get());
    foldedValid_ = true;
  }
  const auto found = foldedIndex_.find(LowerAsciiText(fileName));
  return found == foldedIndex_.end() ? nullptr : found->second;
}

int32_t TFileList::RowOf(std::string_view fileName) const {
  for (int32_t row = 0; row < Count(); ++row)
    if (rows_[static_cast<size_t>(row)].Record->FileName == fileName) return row;
  return -1;
}

int32_t TFileList::AddRow(std::unique_ptr<THFile> record) {
  TFileListRow& row = rows_.emplace_back();
  row.Icon = KindIcon(record->Kind());
  index_.emplace(record->FileName, record.get());  // keeps an earlier row's record
  InvalidateFoldedIndex();
  row.Record = std::move(record);
  return Count() - 1;
}

void TFileList::Sort() {
  InvalidateFoldedIndex();  // its first row of a name may change
  // Keys made once per row: a comparison then reads no record.
  struct Key {
    int32_t kind;
    std::string_view folder, name;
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

void TFileList::AddFileList(const std::vector<std::string>& paths) {
  if (Records.Pending()) {
    ShowStatus(std::string(FilesText::LoadingRecords));
    Records.Load();
    ShowStatus("");
  }
  rows_.reserve(rows_.size() + paths.size());
  index_.reserve(rows_.size() + paths.size());
  ListedPaths.reserve(ListedPaths.size() + paths.size());
  const std::string total = std::to_string(paths.size());
  int32_t added = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (OnStatus)  // nobody reads the text otherwise
      ShowStatus(FormatMessage(FilesText::AddingFiles, {std::to_string(i + 1), total}));
    if (AddOneFile(paths[i])) ++added;
  }
  Sort();
  ShowStatus(
      FormatMessage(FilesText::FilesAdded, {std::to_string(added), std::to_string(Count())}));
  ListWasEmpty = false;
}

bool TFileList::AddOneFile(const std::string& path) {
  if (path.ends_with('/') || !ListedPaths.insert(path).second) return false;
  std::unique_ptr<THFile> record = NewRecord(path, Exts, DataTree);
  if (!record) return false;
  TFileListRow& row = Rows(AddRow(std::move(record)));
  if (THTMLFile* page = row.Html()) {
    page->Suppression = &Suppression;
    Records.Restore(*page, row);
  }
  return true;
}

void TFileList::RemoveFiles(const std::vector<int32_t>& selected, const TRemoveQuestion& ask) {
  // Rows are only marked here and dropped together at the end, so removing
  // many stays linear and the view finds every row intact while `ask` waits.
  std::vector<bool> removed(rows_.size());
  bool anyRemoved = false;
  bool askNoMore = false;
  for (const int32_t row : RowsFromLast(selected, Count())) {
    THFile& record = *Rows(row).Record;
    const TRemoveStep step = RemoveStep(record, ask, askNoMore);
    if (step == TRemoveStep::Stop) break;
    if (step == TRemoveStep::Keep) continue;
    Unlist(record);
    removed[static_cast<size_t>(row)] = true;
    anyRemoved = true;
  }
  if (!anyRemoved) return;
  DropRows(removed);
  if (OnRowsReset) OnRowsReset();
}

void TFileList::Unlist(const THFile& record) {
  ListedPaths.erase(record.FileName);
  const auto found = index_.find(record.FileName);
  if (found != index_.end() && found->second == &record) index_.erase(found);
  InvalidateFoldedIndex();
}

void TFileList::InvalidateFoldedIndex() {
  const std::lock_guard lock(foldedMutex_);
  foldedValid_ = false;
}

void TFileList::DropRows(const std::vector<bool>& removed) {
  size_t kept = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (removed[i]) continue;
    if (kept != i) rows_[kept] = std::move(rows_[i]);
    ++kept;
  }
  rows_.resize(kept);
}

}  // namespace tarvel
