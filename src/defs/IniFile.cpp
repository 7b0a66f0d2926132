#include "defs/IniFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "parse/TextUtils.h"
#include "parse/Utf8.h"

namespace tarvel {
namespace {

constexpr std::string_view kBlanks = " \t";

char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

std::string_view Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

// The argument up to its first line break or NUL.
std::string_view OneLine(std::string_view text) {
  return text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
}

std::string_view NameOf(std::string_view argument) { return Trim(OneLine(argument)); }

bool IsBlankLine(std::string_view body) { return Trim(body).empty(); }

// The name between "[" and the last "]" when the line opens a section.
bool HeaderName(std::string_view body, std::string_view& name) {
  const size_t open = body.find_first_not_of(kBlanks);
  if (open == std::string_view::npos || body[open] != '[') return false;
  const size_t close = body.rfind(']');
  if (close == std::string_view::npos || close < open) return false;
  name = Trim(body.substr(open + 1, close - open - 1));
  return true;
}

bool IdentName(std::string_view body, std::string_view& name) {
  const size_t equals = body.find('=');
  if (equals == std::string_view::npos) return false;
  name = Trim(body.substr(0, equals));
  return true;
}

// Where the value of an ident line starts: after the "=" and the blanks
// that follow it.
size_t ValueStart(std::string_view body) {
  const size_t start = body.find_first_not_of(kBlanks, body.find('=') + 1);
  return start == std::string_view::npos ? body.size() : start;
}

// At most kMaxValueLength bytes, never ending inside a UTF-8 character.
std::string LimitLength(std::string_view value) {
  size_t cut = 0;
  while (cut < value.size()) {
    const size_t next = cut + Utf8SequenceLength(value, cut);
    if (next > TIniFile::kMaxValueLength) break;
    cut = next;
  }
  return std::string(value.substr(0, cut));
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string text;
  try {
    // LoadFileText answers false both for a missing file and for one whose
    // reading failed; only the second must not be replaced.
    std::error_code ignored;
    if (!LoadFileText(fileName_, text) && std::filesystem::exists(fileName_, ignored))
      readError_ = EIO;
  } catch (const EInOutError& e) {
    readError_ = e.ErrorNumber;
  }
  Parse(text);
}

TIniFile::TIniFile(std::string fileName, std::string_view text, int readError)
    : fileName_(std::move(fileName)), readError_(readError) {
  Parse(text);
}

void TIniFile::Parse(std::string_view text) {
  TSection* section = nullptr;
  bool breakSeen = false;
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find_first_of("\r\n", position);
    TLineBreak lineBreak = TLineBreak::None;
    size_t next = text.size();
    if (end == std::string_view::npos) {
      end = text.size();
    } else if (text[end] == '\n') {
      lineBreak = TLineBreak::Lf;
      next = end + 1;
    } else if (end + 1 < text.size() && text[end + 1] == '\n') {
      lineBreak = TLineBreak::CrLf;
      next = end + 2;
    } else {
      lineBreak = TLineBreak::Cr;
      next = end + 1;
    }
    if (!breakSeen && lineBreak != TLineBreak::None) {
      newLine_ = lineBreak;
      breakSeen = true;
    }
    lines_.push_back({std::string(text.substr(position, end - position)), lineBreak, false});
    IndexLine(std::prev(lines_.end()), section);
    position = next;
  }
}

// `section` is the section being read, null before the first one and in a
// later section of a name already seen, whose idents are never read.
void TIniFile::IndexLine(TLinePos line, TSection*& section) {
  std::string_view name;
  if (HeaderName(line->Body, name)) {
    line->Header = true;
    const auto [entry, added] = sections_.try_emplace(FoldCase(name));
    entry->second.Headers.push_back(line);
    section = added ? &entry->second : nullptr;
    if (added) entry->second.Tail = line;
    return;
  }
  if (section == nullptr) return;
  if (!IsBlankLine(line->Body)) section->Tail = line;
  if (IdentName(line->Body, name)) section->Idents[FoldCase(name)].push_back(line);
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  const auto entry = sections_.find(FoldCase(name));
  return entry == sections_.end() ? nullptr : &entry->second;
}

std::vector<std::string> TIniFile::Idents(std::string_view section) const {
  std::vector<std::string> idents;
  const TSection* found = FindSection(NameOf(section));
  if (found == nullptr) return idents;
  for (auto line = std::next(found->Headers.front()); line != lines_.end() && !line->Header;
       ++line) {
    std::string_view name;
    if (!IdentName(line->Body, name)) continue;
    const auto lines = found->Idents.find(FoldCase(name));
    if (lines != found->Idents.end() && lines->second.front() == line) idents.emplace_back(name);
  }
  return idents;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
  const std::string_view sectionName = NameOf(section), identName = NameOf(ident);
  if (sectionName.empty() || identName.empty()) return std::string(defaultValue);
  const TSection* found = FindSection(sectionName);
  if (found == nullptr) return std::string(defaultValue);
  const auto lines = found->Idents.find(FoldCase(identName));
  if (lines == found->Idents.end()) return std::string(defaultValue);
  const std::string_view body = lines->second.front()->Body;
  return LimitLength(Trim(body.substr(ValueStart(body))));
}

TIniFile::TLinePos TIniFile::AppendLine(std::string body) {
  return lines_.insert(lines_.end(), {std::move(body), newLine_, false});
}

TIniFile::TSection& TIniFile::SectionForWriting(std::string_view name) {
  const auto [entry, added] = sections_.try_emplace(FoldCase(name));
  if (!added) return entry->second;
  if (!lines_.empty() && !IsBlankLine(lines_.back().Body)) AppendLine("");
  std::string line;  // built by appending: "[" + std::string(name) trips GCC 12's -Wrestrict
  line.append("[").append(name).append("]");
  const TLinePos header = AppendLine(std::move(line));
  header->Header = true;
  entry->second.Headers.push_back(header);
  entry->second.Tail = header;
  modified_ = true;
  return entry->second;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  const std::string_view sectionName = NameOf(section), identName = NameOf(ident);
  if (sectionName.empty() || identName.empty()) return;
  value = OneLine(value);
  TSection& found = SectionForWriting(sectionName);
  std::vector<TLinePos>& lines = found.Idents[FoldCase(identName)];
  if (!lines.empty()) {
    std::string& body = lines.front()->Body;
    const size_t start = ValueStart(body);
    if (body.compare(start, std::string::npos, value) == 0) return;
    body.replace(start, std::string::npos, value);
    modified_ = true;
    return;
  }
  const TLine line{std::string(identName) + "=" + std::string(value), newLine_, false};
  found.Tail = lines_.insert(std::next(found.Tail), line);
  lines.push_back(found.Tail);
  modified_ = true;
}

void TIniFile::RemoveLine(TSection& section, TLinePos line) {
  if (section.Tail == line) {
    // Back to the line before that is not blank, at the latest the header.
    do --section.Tail;
    while (!section.Tail->Header && IsBlankLine(section.Tail->Body));
  }
  lines_.erase(line);
  modified_ = true;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  const std::string_view sectionName = NameOf(section), identName = NameOf(ident);
  if (sectionName.empty() || identName.empty()) return;
  const auto found = sections_.find(FoldCase(sectionName));
  if (found == sections_.end()) return;
  TSection& entry = found->second;
  const auto lines = entry.Idents.find(FoldCase(identName));
  if (lines == entry.Idents.end()) return;
  for (const TLinePos line : lines->second) RemoveLine(entry, line);
  entry.Idents.erase(lines);
}

void TIniFile::EraseSection(std::string_view section) {
  const std::string_view sectionName = NameOf(section);
  if (sectionName.empty()) return;
  const auto found = sections_.find(FoldCase(sectionName));
  if (found == sections_.end()) return;
  for (const TLinePos header : found->second.Headers) {
    TLinePos end = std::next(header);
    while (end != lines_.end() && !end->Header) ++end;
    lines_.erase(header, end);
  }
  sections_.erase(found);
  modified_ = true;
}

void TIniFile::UpdateFile() {
  if (!modified_) return;
  if (readError_ != 0)
    throw EInOutError(
        "ファイルに書き込めません: " + fileName_ + " (" + SystemReason(readError_) + ")",
        readError_);
  static constexpr std::string_view kBreaks[] = {"", "\n", "\r\n", "\r"};
  std::string text;
  for (auto line = lines_.begin(); line != lines_.end(); ++line) {
    text += line->Body;
    // A last line without a break gets one when lines now follow it.
    const TLineBreak lineBreak =
        line->Break == TLineBreak::None && std::next(line) != lines_.end() ? newLine_ : line->Break;
    text += kBreaks[static_cast<size_t>(lineBreak)];
  }
  SaveFileText(fileName_, text);
  modified_ = false;
}

}  // namespace tarvel
