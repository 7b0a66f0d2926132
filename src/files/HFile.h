// The file records that the entries of the file list own: the base record,
// the text record with its character code, line breaks and editor, and the
// image record.
//
// A text record holds its text in the editing form (UTF-8 with CR LF line
// breaks) and writes it back in the file's own code and line-break kind.
// States: NotLoaded -> Loaded (Load, GetText) -> Editing (OpenEditor) ->
// Loaded (CloseEditor); every failure but E_THFile_OpenError makes it
// Failed, and ReleaseText turns a Failed record without changes back into
// NotLoaded, so that the next GetText tries the file again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/CharCode.h"
#include "files/TextEditor.h"
#include "parse/TextUtils.h"

namespace tarvel {

class E_THFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class E_THFile_FileNotExist : public E_THFile {
 public:
  E_THFile_FileNotExist() : E_THFile("ファイルが存在しません") {}
};

// The text is the fixed message; `Detail` says why (the system's error text,
// or what the path names when it is no regular file).
class E_THFile_FileIOError : public E_THFile {
 public:
  explicit E_THFile_FileIOError(std::string detail = {})
      : E_THFile("ファイルのオープンに失敗"), Detail(std::move(detail)) {}
  const std::string Detail;
};

// The text is the fixed message; `Detail` says what went wrong, and for a
// character that the file's code cannot hold names it, with its line in
// `Line` (1-based; 0 when the failure has no line).
class E_THFile_SaveFailed : public E_THFile {
 public:
  E_THFile_SaveFailed(std::string detail, int32_t line)
      : E_THFile("ファイルの上書き保存に失敗"), Detail(std::move(detail)), Line(line) {}
  const std::string Detail;
  const int32_t Line;
};

class E_THFile_OpenError : public E_THFile {
 public:
  E_THFile_OpenError() : E_THFile("ファイルを開けません") {}
};

class E_TextEncode : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class E_THFile_BinText : public E_TextEncode {
 public:
  E_THFile_BinText() : E_TextEncode("テキストファイルではありません") {}
};

class E_THFile_EUC_SJIS : public E_TextEncode {
 public:
  E_THFile_EUC_SJIS() : E_TextEncode("文字コード判定に失敗") {}
};

// The list sorts by it, HTML first.
enum THFileKind : int32_t {
  fkHTML = 1,
  fkText = 2,
  fkImage = 3,
  fkUnknown = 4,
};

class THFile {
 public:
  explicit THFile(std::string fileName) : FileName(std::move(fileName)) {}
  virtual ~THFile() = default;
  THFile(const THFile&) = delete;
  THFile& operator=(const THFile&) = delete;

  virtual THFileKind Kind() const { return fkUnknown; }

  // The part after the last "/"; a view of FileName.
  std::string_view Name() const;
  // The part up to and including the last "/"; empty without one. A view of
  // FileName.
  std::string_view Folder() const;
  // The stamp of the file now: its last-write time to the nanosecond and
  // its size, so that a change within the same second still tells.
  TFileStamp CurrentAge() const { return FileStamp(FileName); }
  // Whether a checked page linked to the file in the link pass; the pass's
  // threads mark their targets at the same time.
  bool Linked() const { return linked_.load(std::memory_order_relaxed); }
  void MarkLinked() const { linked_.store(true, std::memory_order_relaxed); }
  void ClearLinked() { linked_.store(false, std::memory_order_relaxed); }

  const std::string FileName;  // the full path as added to the list

 private:
  mutable std::atomic<bool> linked_{false};
};

enum class THTextFileState { NotLoaded, Loaded, Editing, Failed };

// How the file on disk stands against the one the text was read from or
// last written to.
enum class TDiskChange {
  Unchanged,  // the same file, same time stamp and size (or never read)
  Changed,    // another time stamp or size, or another file in its place
  Vanished,   // no file at the path any more
};

class THTextFile : public THFile {
 public:
  explicit THTextFile(std::string fileName) : THFile(std::move(fileName)) {}

  THFileKind Kind() const override { return fkText; }

  // The editor holding the text: the open one, or a new one from
  // `createEditor` filled from GetText, with the record's modified flag;
  // the state becomes Editing. Raises E_THFile_OpenError when the record is
  // Failed; when anything else fails on the way the record becomes Failed,
  // the new editor is dropped and the exception passes on.
  virtual TTextEditor& OpenEditor(const TTextEditorFactory& createEditor);
  // Takes the editor's text and modified flag back, drops the editor; the
  // state becomes Loaded. Nothing happens without an editor.
  virtual void CloseEditor();

  // Reads the file, decides its code and line-break kind and converts it to
  // the editing form: every CR LF, CR and LF becomes CR LF. Raises
  // E_THFile_FileIOError, E_THFile_FileNotExist, E_THFile_BinText or
  // E_THFile_EUC_SJIS, after making the record Failed. Bytes invalid in the
  // code, a character or escape sequence cut off by the end and bytes 0x00
  // become U+FFFD.
  void Load();
  // With an editor, in any state: the editor's text. NotLoaded: loads first
  // (and may raise as Load does); Failed: the changes a failed write kept,
  // else empty.
  std::string GetText();
  // As GetText, without copying a loaded text: the record's own, which no
  // one changes, shared with the caller (a check's tree keeps it).
  std::shared_ptr<const std::string> SharedText();
  // With an editor, takes the editor's flag first.
  bool IsModified();
  // Drops the text and makes the record NotLoaded, unless it has changes or
  // an editor: while an editor is open its text is the truth, also after a
  // failed save or check.
  void ReleaseText();
  // Forgets the text and its changes unless an editor is open: the record
  // becomes NotLoaded, and the next use reads the file again.
  void DiscardChanges();
  // Writes the text when it has changes (while Editing, always), in the
  // file's code, with all line breaks of the kind the file had (CR LF when
  // it had none), a UTF-8 byte-order mark kept, ISO-2022-JP runs ended as
  // the file ended them. The file is replaced in one step, so a failure
  // leaves it as it was. Nothing happens while NotLoaded, nor while Failed
  // without an editor or kept changes. Raises E_THFile_SaveFailed: for a
  // character the code cannot hold before anything is written, the record
  // unchanged; for a failed write after making the record Failed. A save
  // that writes makes a Failed record Editing or Loaded again.
  void Save();
  // Reads the file again, into the editor when one is open, dropping the
  // text's changes. Raises as Load does; the editor then keeps its text.
  void Reload();
  // Puts a text kept for recovery into the open editor as unsaved changes.
  // `readFrom` is the file that text was edited from: a save onto a file
  // changed since then tells, as for any other change. Nothing without an
  // editor.
  void RestoreText(std::string_view text, const TFileIdentity& readFrom);
  // Whether the file changed on disk since the text was read from it or
  // written to it; Unchanged before either.
  TDiskChange DiskChange() const;

  // Makes the record Failed after a failure outside loading (a check that
  // ran out of memory), so that it is left alone until released. A record
  // with an editor or unsaved changes keeps its state and text: they are
  // the user's work.
  void MarkFailed() {
    if (!editor_ && !modified_) Fail();
  }

  THTextFileState State() const { return state_; }
  // The code and line-break kind found by the last load; the targets of a
  // save. Never ccJISOld, ccBinary or ccAmbiguous after a successful load.
  TCharCode CharCode() const { return charCode_; }
  TLineBreakKind LineBreak() const { return lineBreak_; }
  // After a load: whether saving the text unchanged would give back the
  // file's bytes. False when a save would change bytes the user did not
  // touch: invalid bytes, codes that come back as other codes, mixed line
  // breaks, ISO-2022-JP escape sequences written another way.
  bool RoundTrip() const { return roundTrip_; }
  // After a load: whether bytes of the file, invalid in its code, were read
  // as U+FFFD.
  bool InvalidBytes() const { return invalidBytes_; }
  // After a load: the code the file's bytes are in. It differs from
  // CharCode only for a page read in its declared code whose bytes that
  // code cannot read, where the byte rules name a code that reads them all.
  TCharCode BytesCharCode() const { return bytesCode_; }
  // The stamp of the file as the text was read from it by the last load or
  // written to it by the last save: the stamp of the bytes the text came
  // from, even when the file has changed since. The default stamp before
  // either.
  TFileStamp LoadedAge() const { return loadedIdentity_.Stamp; }
  // The identity of that file: the stamp with its device and inode.
  const TFileIdentity& LoadedIdentity() const { return loadedIdentity_; }
  TTextEditor* Editor() const { return editor_.get(); }

 private:
  // Makes the editing form of the file's bytes after a byte-order mark and
  // finds out whether they would come back. `wellFormedUtf8` as detected:
  // neither the mark nor line breaks change it. Raises only when converting
  // itself fails (no converter, no memory).
  void Decode(std::string body, bool wellFormedUtf8);
  // `text` as the file's bytes. Raises ETextEncodeError.
  std::string FileBytes(std::string_view text) const;
  void Fail();

  std::shared_ptr<const std::string> text_;  // the editing form while Loaded
  THTextFileState state_ = THTextFileState::NotLoaded;
  bool modified_ = false;
  TCharCode charCode_ = ccNone;
  TCharCode bytesCode_ = ccNone;
  TLineBreakKind lineBreak_ = lbNone;
  bool byteOrderMark_ = false;
  TJisReturn jisReturn_ = jrAscii;
  // Bytes of the file were read as U+FFFD: a save refuses the character
  // until the user has dealt with each.
  bool replacedBytes_ = false;
  bool invalidBytes_ = false;
  bool roundTrip_ = true;
  TFileIdentity loadedIdentity_;
  std::unique_ptr<TTextEditor> editor_;
};

class THImageFile : public THFile {
 public:
  using THFile::THFile;
  THFileKind Kind() const override { return fkImage; }
};

}  // namespace tarvel
