// The markup tokenizer: cuts a page text into tag pieces, text, comments and
// declarations, and reports every lexical fault into the page's message list
// without ever stopping.
//
// Token starts and lengths are 0-based byte offsets and byte counts into the
// text as given (the editing form: UTF-8, CR LF). The tokenizer works byte by
// byte and knows nothing of document types or element names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parse/HElement.h"
#include "parse/HErrors.h"
#include "parse/ParseMessages.h"

namespace tarvel {

enum THTokenKind : int32_t {
  mtEnd = 0,
  mtTagOpen = 1,  // the "<" of a start tag
  mtTagName = 2,
  mtAttrName = 3,
  mtEquals = 4,
  mtAttrValue = 5,      // as written, quotes included
  mtTagClose = 6,       // ">"
  mtEmptyTagClose = 7,  // "/>"
  mtEndTagOpen = 8,     // "</"
  mtEndTagName = 9,
  mtEndTagClose = 10,  // the rest of an end tag through its ">"
  mtText = 11,
  mtRawText = 12,  // the content of a script or style element
  mtComment = 13,  // delimiters included
  mtDocType = 14,
  mtXmlDecl = 15,
  mtProcInstr = 16,
  mtCData = 17,
  mtTagError = 18,  // stray characters inside a tag, already reported
  // The start "<![ INCLUDE [" or the end "]]>" of a marked section whose
  // content is parsed as if the marks were not there.
  mtSectionMark = 19,
};
inline constexpr int32_t kTokenKindCount = 20;

class THBaseParser {
 public:
  // A NUL byte ends the input wherever it stands. Texts of 2 GiB and more
  // cannot be addressed by 32-bit offsets and are refused (std::length_error).
  THBaseParser(SourceText text, THErrors& errors);

  // Scans one token and returns its kind; after mtEnd, mtEnd again.
  THTokenKind Next();

  THTokenKind TokenKind() const { return kind_; }
  int32_t TokenStart() const { return tokenStart_; }
  int32_t TokenLength() const { return tokenEnd_ - tokenStart_; }
  std::string TokenText() const { return std::string(TokenView()); }
  std::string_view TokenView() const {
    return std::string_view(data_ + tokenStart_, TokenLength());
  }

  // Called after the name of a start tag whose content is not markup (script,
  // style): once that tag is closed, the next token is its whole content.
  void SetRawTextPending() { rawTextPending_ = true; }

  // When set, every unquoted attribute value is reported as an XHTML fault
  // (2414) instead of only those that are not plain names (2413).
  bool XhtmlQuoting = false;
  // When set, "<!>" is an empty comment and marked sections are read as
  // SGML reads them: one of CDATA or RCDATA, or IGNORE with the sections
  // nested in it, is one CDATA token; INCLUDE and TEMP give a section mark
  // at either end and their content is tokenized as usual.
  bool SgmlMarkedSections = false;

 private:
  enum class TSectionStatus { Include, RCData, CData, Ignore };  // by rising precedence
  struct TSectionStart {
    int32_t content;  // after the "[" that ends the keyword list
    TSectionStatus status;
  };
  // The marked section opening at `start` ("<!["), when its keyword list is
  // blanks and keywords only.
  std::optional<TSectionStart> MarkedSectionStart(int32_t start) const;
  // The status keyword from `at` to `end`, in any letter case.
  std::optional<TSectionStatus> SectionKeyword(int32_t at, int32_t end) const;
  THTokenKind ScanMarkedSection(int32_t start, TSectionStart section);
  // Through the "]]>" that closes the IGNORE section opened by the
  // `openLength` bytes at `start`: each "<![" in it opens a nested section.
  THTokenKind ScanIgnored(int32_t start, int32_t openLength);
  // The end of a text run from `start` to `stop`, left before a "]]>" that
  // closes an open section.
  int32_t TextEndBeforeSectionEnd(int32_t start, int32_t stop) const;
  void ReportOpenSections();
  unsigned char At(int32_t pos) const { return static_cast<unsigned char>(data_[pos]); }
  // Whether the bytes at `pos` equal `literal` (never true across the end).
  bool LiteralAt(int32_t pos, std::string_view literal) const;
  // The same, but a document byte may also be the lower-case form.
  bool KeywordAt(int32_t pos, std::string_view keyword) const;
  // The first position from `pos` where `literal` or `stop` stands, or the end.
  int32_t Find(int32_t pos, std::string_view literal) const;
  int32_t Find(int32_t pos, char stop) const;
  // The first position from `pos` that is not a blank / not a name character.
  int32_t SkipBlanks(int32_t pos) const;
  int32_t SkipNameChars(int32_t pos) const;
  // The first position from `pos` holding NUL, "<" or ">".
  int32_t SkipText(int32_t pos) const;
  // The first position from `pos` holding NUL, a blank, "/" or ">".
  int32_t SkipTagJunk(int32_t pos) const;
  void Report(ParseMsg code, int32_t position, int32_t length);

  THTokenKind ScanContent();
  THTokenKind ScanRawText();
  // After a "<" in content: the kind, or nothing when the "<" was stray and
  // the content scanner starts over at the byte after it.
  std::optional<THTokenKind> ScanMarkup();
  // A comment or marked section opened by the `openLength` bytes at `start`:
  // through the first `close` after them, else reported as cut off.
  THTokenKind ScanDelimited(int32_t start, int32_t openLength, std::string_view close,
                            THTokenKind kind, ParseMsg cutOff);
  THTokenKind ScanDocType(int32_t start);
  THTokenKind ScanDeclaration(int32_t start, THTokenKind kind, ParseMsg cutOff);
  THTokenKind ScanTagName();
  THTokenKind ScanInTag();
  THTokenKind ScanSlashInTag();
  THTokenKind ScanAfterName();
  THTokenKind ScanValue();
  THTokenKind ScanQuotedValue(unsigned char quote);
  THTokenKind ScanUnquotedValue();
  THTokenKind ScanEndTagName();
  THTokenKind ScanEndTagClose();
  THTokenKind CloseStartTag(THTokenKind kind);

  SourceText text_;
  // The text up to its first NUL; data_[end_] is always that NUL.
  const char* data_;
  int32_t end_ = 0;
  THErrors& errors_;
  int32_t cursor_ = 0;
  int32_t tokenStart_ = 0;
  int32_t tokenEnd_ = 0;
  int32_t previousStart_ = 0;
  int32_t tagStart_ = 0;  // the "<" of the tag being scanned
  THTokenKind kind_ = mtEnd;
  bool rawTextPending_ = false;
  bool rawTextMode_ = false;
  int32_t openSections_ = 0;       // INCLUDE and TEMP sections not yet closed
  int32_t outermostSection_ = 0;  // the "<![" of the outermost of them
};

}  // namespace tarvel
