// The file list: the rows the user gathered, each owning its file record and
// showing its columns, its icon and its state icon. The desktop program's
// list view and the command-line checker are views over it; the check run,
// the link check and the record store work on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "defs/DataNode.h"
#include "files/HFile.h"
#include "files/SiteRoots.h"
#include "files/Suppression.h"

namespace tarvel {

class THTMLFile;
class TCheckRecords;

// Small icons of a row.
enum TRowIcon : int32_t {
  riHTML = 0,  // HTML file not (or no longer) checked
  riText = 1,
  riImage = 2,
  riUnknown = 3,  // file of no known kind
  riLevel0 = 4,   // HTML file with level 0, or whose check failed
  riLevel1 = 5,
  riLevel2 = 6,
  riLevel3 = 7,
  riNoMessage = 8,
  riChecking = 9,  // HTML file being checked now
};

// State icons of a row.
enum TStateIcon : int32_t {
  siNone = -1,
  siUnsaved = 0,  // changes not saved while no editor is open
  siEditing = 1,  // open in an editor tab
  siUnused = 2,
  siRestored = 3,  // the result was restored from a check record
};

// riLevel0..riLevel3 for the levels 0 to 3, riNoMessage for any other.
int32_t LevelIcon(int32_t level);
// riHTML, riText, riImage or riUnknown.
int32_t KindIcon(THFileKind kind);
// The kind column: "HTML", "Text", "image", or empty for other files.
std::string_view KindText(THFileKind kind);

struct TFileListRow {
  std::unique_ptr<THFile> Record;
  std::string Title;  // the title column
  std::string Info;   // the information column
  int32_t Icon = riUnknown;
  int32_t StateIcon = siNone;

  // The record as an HTML record; nullptr for other kinds.
  THTMLFile* Html() const;
  // The record as a style sheet: a text record whose extension is "css" in
  // any letter case; nullptr for other records.
  THTextFile* StyleSheet() const;
};

// The sort order of the list: by kind (HTML first), then folder, then name,
// folders and names byte by byte. Negative, 0 or positive.
int32_t ListView1Compare(const TFileListRow& item1, const TFileListRow& item2);

// The extension lists, lower-case extensions without dot, compared without
// regard to letter case.
struct TExtensionLists {
  std::vector<std::string> HTML;
  std::vector<std::string> Text;
  std::vector<std::string> Image;
  std::vector<std::string> Exclude;
};
// From Settings\current\Ext\HTML, \Text, \Image and \Exclude, split at ";"
// (a trailing ";" adds no empty entry; two in a row give an empty one).
TExtensionLists LoadExtensionLists(const TDataNode& dataTree);

using TStatusHandler = std::function<void(const std::string& text)>;

enum class TRemoveAnswer { Yes, No, Cancel, All };
// Asked before removing a row whose record has unsaved changes.
using TRemoveQuestion = std::function<TRemoveAnswer(const std::string& question)>;

class TFileList {
 public:
  // `dataTree` holds the settings and, once loaded, the checker definitions;
  // HTML records check against it. Both must outlive the list.
  TFileList(const TDataNode& dataTree, TCheckRecords& records);
  ~TFileList();
  TFileList(const TFileList&) = delete;
  TFileList& operator=(const TFileList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  TFileListRow& Rows(int32_t i) { return rows_.at(static_cast<size_t>(i)); }
  const TFileListRow& Rows(int32_t i) const { return rows_.at(static_cast<size_t>(i)); }

  // The record whose FileName equals `fileName` byte for byte; nullptr when
  // no row has it. A hash lookup: link checks ask once per link.
  THFile* FindFile(std::string_view fileName) const;
  // The record of the first row whose FileName equals `fileName` when letter
  // case (A to Z) is not counted; nullptr when none does. Asked only for a
  // link found broken, so its index is built at the first question after
  // the rows change, not with every row added. Threads may ask at once.
  THFile* FindFileFoldingCase(std::string_view fileName) const;
  // The row of the file `fileName`; -1 when it is not listed. Goes through
  // the rows.
  int32_t RowOf(std::string_view fileName) const;
  // The site the page at `fileName` belongs to in site mode: the deepest of
  // Sites that holds it, else the [site] of its project file when that
  // holds it; null when its links are checked as files on disk.
  const TSiteRoot* SiteFor(std::string_view fileName) const;
  // The rows, in order, whose files no checked page linked to in the last
  // link pass, but for index pages (those of their site, else index.html
  // and index.htm), which a folder's address reaches.
  std::vector<int32_t> OrphanRows() const;

  // Appends a row for `record` with the icon of its kind, empty title and
  // information and no state icon; returns its index. The list is sorted
  // again only by Sort.
  int32_t AddRow(std::unique_ptr<THFile> record);
  // Orders the rows by ListView1Compare.
  void Sort();

  // Reads the record file at the first addition, adds every path (status
  // texts for each), sorts once, reports the count added and the total.
  void AddFileList(const std::vector<std::string>& paths);
  // Adds one path unless it is a folder ("/" at the end), already listed or
  // excluded; classifies it by its extension; restores an HTML page's
  // result from the check records. True when a row was created.
  bool AddOneFile(const std::string& path);
  // Removes the rows at `selected` (any order), keeping rows open in an
  // editor; a row with unsaved changes is removed only as `ask` answers:
  // No keeps it, Cancel ends the removal, All removes it and every further
  // one without asking. Without `ask` such rows stay.
  void RemoveFiles(const std::vector<int32_t>& selected, const TRemoveQuestion& ask);

  // UpdateLevel of the row's HTML record, then the row's icon by its Level.
  void ShowItemLevel(int32_t row);
  // Tells the view that a row's icon or columns changed.
  void RowChanged(int32_t row) const {
    if (OnRowChanged) OnRowChanged(row);
  }
  void ShowStatus(const std::string& text) const {
    if (OnStatus) OnStatus(text);
  }

  const TDataNode& DataTree;
  TCheckRecords& Records;
  TExtensionLists Exts;
  // Every path added and not removed, also those the exclude list left out.
  // Letter case counts.
  std::unordered_set<std::string> ListedPaths;
  bool ListWasEmpty = true;
  // What the checks of the list's pages leave unreported.
  TSuppression Suppression;
  // The site roots of the settings, and of the command line.
  TSiteRoots Sites;

  TStatusHandler OnStatus;
  std::function<void(int32_t row)> OnRowChanged;
  // Rows were added, removed or reordered.
  std::function<void()> OnRowsReset;

 private:
  // Takes `record`'s path out of ListedPaths and out of the index.
  void Unlist(const THFile& record);
  void InvalidateFoldedIndex();
  // Drops the rows marked in `removed` (one flag per row), freeing their
  // records, in one pass.
  void DropRows(const std::vector<bool>& removed);

  std::vector<TFileListRow> rows_;
  // FileName of every row's record -> the record; keys view the records'
  // own names, which never change.
  std::unordered_map<std::string_view, THFile*> index_;
  // FileName with A to Z in lower case -> the record of the first row so
  // named; valid while foldedValid_.
  mutable std::mutex foldedMutex_;
  mutable std::unordered_map<std::string, THFile*> foldedIndex_;
  mutable bool foldedValid_ = false;
};

}  // namespace tarvel
