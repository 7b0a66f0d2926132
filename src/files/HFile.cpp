#include "files/HFile.h"

namespace tarvel {

std::string_view THFile::Name() const {
  const std::string_view path = FileName;
  return path.substr(path.rfind('/') + 1);  // npos + 1 is 0
}

std::string_view THFile::Folder() const {
  const std::string_view path = FileName;
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

TTextEditor& THTextFile::OpenEditor(const TTextEditorFactory& createEditor) {
  if (state_ == THTextFileState::Failed) throw E_THFile_OpenError();
  if (editor_) return *editor_;
  try {
    std::string text = GetText();  // before the editor exists, which GetText would read
    editor_ = createEditor();
    editor_->SetText(text);
    editor_->SetModified(modified_);
    state_ = THTextFileState::Editing;
  } catch (...) {
    state_ = THTextFileState::Failed;
    editor_.reset();
    throw;
  }
  return *editor_;
}

void THTextFile::CloseEditor() {
  if (!editor_) return;
  text_ = std::make_shared<const std::string>(editor_->GetText());
  modified_ = editor_->Modified();
  editor_.reset();
  state_ = THTextFileState::Loaded;
}

void THTextFile::Load() {
  std::string bytes;
  bool found = false;
  TFileIdentity identity;
  try {
    found = LoadFileText(FileName, bytes, &identity);
  } catch (const EInOutError& e) {
    Fail();
    throw E_THFile_FileIOError(e.Reason);
  }
  if (!found) {
    Fail();
    throw E_THFile_FileNotExist();
  }
  bool wellFormedUtf8 = false;
  TCharCode byRules = ccNone;
  charCode_ = DetectCharCode(bytes, &wellFormedUtf8, &byRules);
  lineBreak_ = DetectLineBreak(bytes);
  if (charCode_ == ccBinary) {
    Fail();
    throw E_THFile_BinText();
  }
  if (charCode_ == ccAmbiguous) {
    Fail();
    throw E_THFile_EUC_SJIS();
  }
  if (charCode_ == ccJISOld) charCode_ = ccJIS;  // a save announces runs with ESC $ B
  jisReturn_ = charCode_ == ccJIS ? JisReturnOf(bytes) : jrAscii;
  byteOrderMark_ = charCode_ == ccUTF8 && bytes.starts_with(kUtf8ByteOrderMark);
  if (byteOrderMark_) bytes.erase(0, kUtf8ByteOrderMark.size());
  // Where the declaration overrode the byte rules, the bytes are kept to
  // tell whether the rules' code would have read them.
  const bool overridden = byRules != charCode_ && byRules != ccNone && byRules != ccAmbiguous;
  const std::string byRulesBytes = overridden ? bytes : std::string();
  try {
    Decode(std::move(bytes), wellFormedUtf8);
  } catch (const std::exception&) {
    Fail();
    throw E_THFile_BinText();
  }
  bytesCode_ = charCode_;
  if (invalidBytes_ && overridden && CountReplacements(DecodeText(byRulesBytes, byRules)) == 0)
    bytesCode_ = byRules;
  state_ = THTextFileState::Loaded;
  modified_ = false;
  loadedIdentity_ = identity;
}

std::string THTextFile::GetText() {
  if (editor_) return editor_->GetText();
  if (state_ == THTextFileState::NotLoaded) Load();
  if (state_ == THTextFileState::Loaded || (modified_ && text_)) return *text_;
  return {};
}

std::shared_ptr<const std::string> THTextFile::SharedText() {
  if (state_ == THTextFileState::NotLoaded) Load();
  if (state_ == THTextFileState::Loaded && !editor_) return text_;
  return std::make_shared<const std::string>(GetText());
}

bool THTextFile::IsModified() {
  if (editor_) modified_ = editor_->Modified();
  return modified_;
}

void THTextFile::ReleaseText() {
  if (modified_ || editor_) return;
  text_.reset();
  state_ = THTextFileState::NotLoaded;
}

void THTextFile::DiscardChanges() {
  if (editor_) return;
  modified_ = false;
  ReleaseText();
}

void THTextFile::Save() {
  if (state_ == THTextFileState::NotLoaded) return;
  // A Failed record is tried again while it holds the user's text: its
  // editor, or changes that a failed write kept.
  if (state_ == THTextFileState::Failed && !editor_ && !(modified_ && text_)) return;
  if (editor_) {
    text_ = std::make_shared<const std::string>(editor_->GetText());
    modified_ = true;
  }
  if (!modified_) return;
  std::string bytes;
  try {
    bytes = FileBytes(*text_);
  } catch (const ETextEncodeError& e) {
    // Nothing was written: the record stays as it was, to be saved once the
    // character is gone.
    throw E_THFile_SaveFailed(e.what(), e.Line);
  }
  TFileIdentity written;
  try {
    written = SaveFileText(FileName, bytes);
  } catch (const std::exception& e) {
    state_ = THTextFileState::Failed;
    throw E_THFile_SaveFailed(e.what(), 0);
  }
  state_ = editor_ ? THTextFileState::Editing : THTextFileState::Loaded;
  modified_ = false;
  roundTrip_ = true;  // the file now holds what the text encodes to
  replacedBytes_ = invalidBytes_ = false;
  loadedIdentity_ = written;
  if (editor_) editor_->SetModified(false);
}

void THTextFile::Reload() {
  modified_ = false;
  Load();
  if (!editor_) return;
  editor_->SetText(*text_);
  editor_->SetModified(false);
  state_ = THTextFileState::Editing;
}

void THTextFile::RestoreText(std::string_view text, const TFileIdentity& readFrom) {
  if (!editor_) return;
  editor_->SetText(text);
  editor_->SetModified(true);
  loadedIdentity_ = readFrom;
}

TDiskChange THTextFile::DiskChange() const {
  if (!loadedIdentity_.Exists()) return TDiskChange::Unchanged;
  const TFileIdentity now = FileIdentity(FileName);
  if (!now.Exists()) return TDiskChange::Vanished;
  return now == loadedIdentity_ ? TDiskChange::Unchanged : TDiskChange::Changed;
}

void THTextFile::Decode(std::string body, bool wellFormedUtf8) {
  // A save writes every line break as the first one, so the bytes come back
  // only when all are of its kind; then they do exactly when the text
  // encodes back to its CR LF form, as no code writes a CR or an LF but for
  // a line break. The desktop program warns before editing such a file.
  const bool sameBreaks = HasOnlyLineBreaks(body, lineBreak_);
  bool encodesBack = false;
  bool* const roundTrip = sameBreaks ? &encodesBack : nullptr;
  if (lineBreak_ != lbNone && (lineBreak_ != lbCRLF || !sameBreaks))
    body = ConvertLineBreak(body, lbCRLF);
  // The other codes cannot hold U+FFFD at all; UTF-8 would write it over
  // the bytes it stands for.
  const bool writesUtf8 = charCode_ == ccUTF8 || charCode_ == ccNone;
  const size_t ownReplacements = writesUtf8 ? CountReplacements(body) : 0;
  text_ = std::make_shared<const std::string>(
      DecodeText(std::move(body), charCode_, roundTrip, wellFormedUtf8));
  roundTrip_ = sameBreaks && encodesBack;
  invalidBytes_ = CountReplacements(*text_) > ownReplacements;
  replacedBytes_ = writesUtf8 && invalidBytes_;
}

std::string THTextFile::FileBytes(std::string_view text) const {
  // A text without line breaks in the file keeps the CR LF breaks added
  // since: ConvertLineBreak leaves the text as it is for lbNone.
  if (replacedBytes_) RefuseReplacements(text);
  std::string bytes = ConvertLineBreak(EncodeText(text, charCode_, jisReturn_), lineBreak_);
  if (byteOrderMark_) bytes.insert(0, kUtf8ByteOrderMark);
  return bytes;
}

void THTextFile::Fail() {
  state_ = THTextFileState::Failed;
  text_.reset();
}

}  // namespace tarvel
