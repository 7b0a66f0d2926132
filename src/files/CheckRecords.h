// The check records: for every analysed HTML page, by full path, the stamp
// of the file as its text was read (Age, the last-write time in nanoseconds,
// and Size), its anchors, local links, title and syntax level, so that a
// later run restores unchanged pages instead of checking them. Kept in a
// data tree ("Root" \ Files \ key \ Age, Size, Anchors, Links, Title, Err,
// and Ignore, the suppression rules the level was found under, when there
// were any, and Base, the page's base URL, when it has one; the key is the URL-escaped full path) and in a record file of
// its tagged text between runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "defs/DataNode.h"

namespace tarvel {

class TFileList;
struct TFileListRow;
class THTMLFile;

class TCheckRecords {
 public:
  // `fileName` is the record file; it need not exist.
  explicit TCheckRecords(std::string fileName);

  const std::string& FileName() const { return fileName_; }
  TDataNode& RecordTree() { return *tree_; }
  // Set until Load has run.
  bool Pending() const { return pending_; }

  // Reads the record file into the tree, once. A missing file leaves the
  // tree empty; a file that cannot be read (no regular file, no permission;
  // a FIFO is never waited on) or parsed gives an empty tree and says why
  // in ReadFailure.
  void Read();
  // Read unless done, then clears Pending.
  void Load();
  // Why the record file could not be read, in words; empty when it was read
  // or is missing.
  const std::string& ReadFailure() const { return readFailure_; }
  // The record file is there but could not be read: it may hold records of
  // other pages, so Write leaves it alone.
  bool Unreadable() const { return unreadable_; }
  // When the tree holds a record for `file`'s path whose Age and Size equal
  // the file's CurrentAge (an Age of 0 or -1 never matches: it is no real
  // time) and that was made under the page's suppression rules of now, gives `file` the recorded anchors, local links (without
  // positions), title and syntax level, makes it Checked and shows the level
  // icon, the title and the restored state icon on `row`. A record that
  // lacks a field or holds no number where one belongs is ignored and
  // leaves the file unrestored, so the page is checked again. True when
  // restored.
  bool Restore(THTMLFile& file, TFileListRow& row);
  // Unless Pending: merges in the record of every Checked HTML row (Age 0
  // for a page with unsaved changes), drops the records created first while
  // there are more than `maxCount`, and writes the file. Without a Files
  // node, or when the file was Unreadable, nothing is written. Raises
  // EInOutError when the file cannot be written; it then stays as it was,
  // with the records of earlier runs.
  void Write(const TFileList& list, int32_t maxCount);
  // Deletes the record file when it is a regular file (a symbolic link, a
  // device or a folder in its place is left as it is) and empties the tree.
  void Clear();

 private:
  std::string fileName_;
  std::unique_ptr<TDataNode> tree_;
  std::string readFailure_;
  bool pending_ = true;
  bool read_ = false;
  bool unreadable_ = false;
};

// The MaxRecCount setting as a number; the item's default when it is not a
// decimal number.
int32_t MaxRecordCount(std::string_view setting);

// tarvel.lst in the settings folder.
std::string RecordFilePath();

}  // namespace tarvel
