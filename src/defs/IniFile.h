// An INI file read and changed the way the Windows private-profile functions
// do it: "[Section]" lines open sections, "Ident=value" lines in them hold
// the values, and every other line is kept as it is.
//
// Reading rules:
// - Lines end at CR LF, LF or CR. Blanks (spaces and tabs) at the start of a
//   line are skipped.
// - A line starting with "[" and holding a "]" opens a section named by the
//   text between the "[" and the last "]"; a "[" without "]" opens none.
// - A line holding "=" is an ident line: the ident is the text before the
//   first "=", the value the text after it. Other lines (comments, text
//   without "=") are kept and never read; so are lines before the first
//   section.
// - Section and ident names, and values, are read without the blanks at
//   their ends, so a value's own leading and trailing blanks do not survive
//   a round trip. Nothing else is undone: no quotes are removed, no escapes
//   read.
// - Names match without regard to the case of ASCII letters. The first
//   section of a name is the section, and the first line of an ident in it
//   holds the value; later copies of either are kept in the file but never
//   read. A value read back is at most kMaxValueLength bytes, cut between
//   UTF-8 characters.
// - A section or ident name that is empty after trimming names no place:
//   reading it gives the default, writing or deleting it does nothing.
//
// Changes are made to the lines in memory and reach the file with
// UpdateFile, so that an operation writing many idents reads and writes the
// file once; its other lines, their line breaks and their order stay as they
// were.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvel {

// Equal byte for byte once ASCII letters are taken without case.
bool SameText(std::string_view a, std::string_view b);

class TIniFile {
 public:
  static constexpr size_t kMaxValueLength = 2047;

  // Reads the file. A file that does not exist reads as empty; so does one
  // that cannot be read, which UpdateFile then refuses to replace.
  explicit TIniFile(std::string fileName);
  // Takes `text` as the file's content, read already by the caller; a
  // `readError` (an errno) says the file could not be read, which
  // UpdateFile then refuses to replace.
  TIniFile(std::string fileName, std::string_view text, int readError = 0);
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }
  // The lines the text has now.
  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }

  // Section and ident names, and a value written, count up to their first
  // CR, LF or NUL, so that one call never writes more than one line. The
  // default is given back as it is.
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view defaultValue) const;
  // The idents of the section that are read, in the order of their lines,
  // as the file spells them: the first line of each name, in the first
  // section of the name.
  std::vector<std::string> Idents(std::string_view section) const;
  // Replaces the value of the ident's line, keeping the line's spelling of
  // the ident; a new ident goes after the last non-blank line of its section,
  // a new section at the end of the text after an empty line.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  // Removes every line of the ident in the section.
  void DeleteKey(std::string_view section, std::string_view ident);
  // Removes the section with all its lines, and every later section of the
  // same name.
  void EraseSection(std::string_view section);

  // Writes the text when it changed since it was read (creating the file on
  // the first write), replacing the file in one step. New lines take the
  // file's first line break, LF in a file that has none. Raises EInOutError
  // when the file cannot be written, or could not be read and so cannot be
  // replaced without losing it.
  void UpdateFile();

 private:
  enum class TLineBreak : uint8_t { None, Lf, CrLf, Cr };
  struct TLine {
    std::string Body;  // without its line break
    TLineBreak Break;
    bool Header;  // opens a section
  };
  using TLines = std::list<TLine>;
  using TLinePos = TLines::iterator;
  struct TSection {
    // The header of the section and of every later section of its name.
    std::vector<TLinePos> Headers;
    // The line after which a new ident goes.
    TLinePos Tail;
    // Folded ident name -> its lines in the section, in order.
    std::unordered_map<std::string, std::vector<TLinePos>> Idents;
  };

  void Parse(std::string_view text);
  void IndexLine(TLinePos line, TSection*& section);
  const TSection* FindSection(std::string_view name) const;
  TSection& SectionForWriting(std::string_view name);
  TLinePos AppendLine(std::string body);
  void RemoveLine(TSection& section, TLinePos line);

  std::string fileName_;
  TLines lines_;
  std::unordered_map<std::string, TSection> sections_;  // by folded name
  TLineBreak newLine_ = TLineBreak::Lf;
  int readError_ = 0;  // the errno of a failed read, 0 when the read succeeded
  bool modified_ = false;
};

}  // namespace tarvel
