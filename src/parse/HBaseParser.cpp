#include "parse/HBaseParser.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tarvel {
namespace {

bool IsBlank(unsigned char c) { return c >= 0x01 && c <= 0x20; }

bool IsNameStart(unsigned char c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// Ends a run of stray characters inside a tag: a blank, NUL, "/" or ">".
bool EndsTagJunk(unsigned char c) { return c < 0x21 || c == '/' || c == '>'; }

}  // namespace

// Which scanner reads the next token, by the kind of the previous one.
const THBaseParser::Scanner THBaseParser::kScannerAfter[kTokenKindCount] = {
    &THBaseParser::ScanContent,      // mtEnd (and before the first token)
    &THBaseParser::ScanTagName,      // mtTagOpen
    &THBaseParser::ScanInTag,        // mtTagName
    &THBaseParser::ScanAfterName,    // mtAttrName
    &THBaseParser::ScanValue,        // mtEquals
    &THBaseParser::ScanInTag,        // mtAttrValue
    &THBaseParser::ScanContent,      // mtTagClose
    &THBaseParser::ScanContent,      // mtEmptyTagClose
    &THBaseParser::ScanEndTagName,   // mtEndTagOpen
    &THBaseParser::ScanEndTagClose,  // mtEndTagName
    &THBaseParser::ScanContent,      // mtEndTagClose
    &THBaseParser::ScanContent,      // mtText
    &THBaseParser::ScanContent,      // mtRawText
    &THBaseParser::ScanContent,      // mtComment
    &THBaseParser::ScanContent,      // mtDocType
    &THBaseParser::ScanContent,      // mtXmlDecl
    &THBaseParser::ScanContent,      // mtProcInstr
    &THBaseParser::ScanContent,      // mtCData
    &THBaseParser::ScanInTag,        // mtTagError
};

THBaseParser::THBaseParser(SourceText text, THErrors& errors)
    : text_(std::move(text)), errors_(errors) {
  if (text_->size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("page text too large to check");
}

THTokenKind THBaseParser::Next() {
  previousStart_ = tokenStart_;
  int32_t pos = tokenEnd_;
  while (IsBlank(At(pos))) ++pos;
  tokenStart_ = cursor_ = pos;
  const Scanner scan = kScannerAfter[kind_];
  kind_ = (this->*scan)();
  tokenEnd_ = cursor_;
  return kind_;
}

bool THBaseParser::LiteralAt(int32_t pos, std::string_view literal) const {
  for (size_t i = 0; i < literal.size(); ++i)
    if (At(pos + static_cast<int32_t>(i)) != static_cast<unsigned char>(literal[i]))
      return false;  // a mismatch at the terminating NUL stops the loop
  return true;
}

bool THBaseParser::KeywordAt(int32_t pos, std::string_view keyword) const {
  for (size_t i = 0; i < keyword.size(); ++i) {
    const unsigned char c = At(pos + static_cast<int32_t>(i));
    const unsigned char k = static_cast<unsigned char>(keyword[i]);
    const unsigned char lower = (k >= 'A' && k <= 'Z') ? k + ('a' - 'A') : k;
    if (c != k && c != lower) return false;
  }
  return true;
}

int32_t THBaseParser::FindAnyOf(int32_t pos, const char* stops) const {
  return pos + static_cast<int32_t>(std::strcspn(text_->c_str() + pos, stops));
}

int32_t THBaseParser::SkipNameChars(int32_t pos) const {
  while (IsNameChar(At(pos))) ++pos;
  return pos;
}

void THBaseParser::Report(ParseMsg code, int32_t position, int32_t length) {
  tarvel::Report(errors_, code, position, length);
}

// --- Content ----------------------------------------------------------------

THTokenKind THBaseParser::ScanContent() {
  if (rawTextMode_) {
    rawTextMode_ = false;
    return ScanRawText();
  }
  for (;;) {
    const unsigned char c = At(cursor_);
    if (c == '\0') return mtEnd;
    if (c == '>') {
      Report(ParseMsg::GreaterThanInText, cursor_, 1);
      ++cursor_;
      continue;
    }
    if (c != '<') {
      cursor_ = FindAnyOf(cursor_, "<>");
      return mtText;
    }
    if (std::optional<THTokenKind> kind = ScanMarkup()) return *kind;
  }
}

// Everything up to the first "</" that is not inside "<!--" ... "-->".
THTokenKind THBaseParser::ScanRawText() {
  bool inComment = false;
  for (unsigned char c = At(cursor_); c != '\0'; c = At(cursor_)) {
    if (!inComment && LiteralAt(cursor_, "<!--")) {
      inComment = true;
      cursor_ += 4;
    } else if (!inComment && LiteralAt(cursor_, "</")) {
      break;
    } else {
      if (inComment && LiteralAt(cursor_, "-->")) inComment = false;
      ++cursor_;
    }
  }
  return mtRawText;
}

std::optional<THTokenKind> THBaseParser::ScanMarkup() {
  const int32_t start = cursor_;
  const unsigned char next = At(start + 1);
  if (next == '!') {
    if (LiteralAt(start + 2, "--")) return ScanComment(start);
    if (KeywordAt(start + 2, "DOCTYPE")) return ScanDocType(start);
    if (KeywordAt(start + 2, "[CDATA[")) return ScanCData(start);
  } else if (next == '/') {
    if (IsNameStart(At(start + 2))) {
      tagStart_ = start;
      cursor_ = start + 2;
      return mtEndTagOpen;
    }
  } else if (IsNameStart(next)) {
    tagStart_ = start;
    cursor_ = start + 1;
    return mtTagOpen;
  } else if (next == '?') {
    if (KeywordAt(start + 2, "XML") && At(start + 5) < 0x21)
      return ScanDeclaration(start, mtXmlDecl, ParseMsg::XmlDeclCutOff);
    return ScanDeclaration(start, mtProcInstr, ParseMsg::ProcInstrCutOff);
  }
  // A stray "<": reported, and it joins the token that follows.
  Report(ParseMsg::LessThanInText, start, 1);
  cursor_ = start + 1;
  return std::nullopt;
}

THTokenKind THBaseParser::ScanComment(int32_t start) {
  const char* text = text_->c_str();
  const char* close = std::strstr(text + start + 4, "-->");
  cursor_ = close ? static_cast<int32_t>(close - text)
                  : start + 4 + static_cast<int32_t>(std::strlen(text + start + 4));
  cursor_ = FindAnyOf(cursor_, ">");
  if (At(cursor_) == '>')
    ++cursor_;
  else
    Report(ParseMsg::CommentNotClosed, start, 4);
  return mtComment;
}

THTokenKind THBaseParser::ScanDocType(int32_t start) {
  cursor_ = FindAnyOf(start + 9, "<>");
  if (At(cursor_) == '>')
    ++cursor_;
  else
    Report(ParseMsg::DocTypeCutOff, start, cursor_ - start - 1);
  return mtDocType;
}

THTokenKind THBaseParser::ScanCData(int32_t start) {
  cursor_ = start + 8;  // the second "[" of "<![CDATA["
  for (;;) {
    cursor_ = FindAnyOf(cursor_, "]");
    if (At(cursor_) == '\0') {
      Report(ParseMsg::CDataCutOff, start, 8);
      return mtCData;
    }
    if (KeywordAt(cursor_, "]]>")) {
      cursor_ += 3;
      return mtCData;
    }
    ++cursor_;
  }
}

// An XML declaration or a processing instruction: "<?" through ">".
THTokenKind THBaseParser::ScanDeclaration(int32_t start, THTokenKind kind, ParseMsg cutOff) {
  cursor_ = FindAnyOf(start + 2, "<>");
  if (At(cursor_) != '>') {
    Report(cutOff, start, cursor_ - start - 1);
    return kind;
  }
  if (kind == mtXmlDecl && At(cursor_ - 1) != '?') Report(cutOff, start, cursor_ - start + 1);
  ++cursor_;
  return kind;
}

// --- Start tags ---------------------------------------------------------------

THTokenKind THBaseParser::ScanTagName() {
  cursor_ = SkipNameChars(cursor_);
  return mtTagName;
}

THTokenKind THBaseParser::ScanInTag() {
  for (;;) {
    const unsigned char c = At(cursor_);
    if (c == '\0') {
      Report(ParseMsg::StartTagNotClosed, tagStart_, cursor_ - tagStart_);
      return mtEnd;
    }
    if (c == '>') {
      ++cursor_;
      return CloseStartTag(mtTagClose);
    }
    if (c == '/') return ScanSlashInTag();
    if (IsNameStart(c)) {
      cursor_ = SkipNameChars(cursor_ + 1);
      return mtAttrName;
    }
    if (c == '<') {
      Report(ParseMsg::LessThanInText, cursor_, 1);
      ++cursor_;
      continue;
    }
    const int32_t run = cursor_;
    while (!EndsTagJunk(At(cursor_))) ++cursor_;
    Report(ParseMsg::ExtraStringInTag, run, cursor_ - run);
    return mtTagError;
  }
}

THTokenKind THBaseParser::ScanSlashInTag() {
  const int32_t slash = cursor_++;
  const unsigned char c = At(cursor_);
  if (c == '>') {
    ++cursor_;
    return CloseStartTag(mtEmptyTagClose);
  }
  if (c == '\0') {
    Report(ParseMsg::StartTagNotClosed, tagStart_, cursor_ - tagStart_);
    return mtTagError;
  }
  while (!EndsTagJunk(At(cursor_))) ++cursor_;
  Report(ParseMsg::ExtraStringInTag, slash, cursor_ - slash);
  return mtTagError;
}

THTokenKind THBaseParser::CloseStartTag(THTokenKind kind) {
  if (rawTextPending_) {
    rawTextPending_ = false;
    rawTextMode_ = true;
  }
  return kind;
}

THTokenKind THBaseParser::ScanAfterName() {
  if (At(cursor_) != '=') return ScanInTag();  // an attribute without a value
  ++cursor_;
  return mtEquals;
}

THTokenKind THBaseParser::ScanValue() {
  const int32_t equals = previousStart_;
  const unsigned char c = At(cursor_);
  if (c == '\0' || c == '/' || c == '>') {
    Report(ParseMsg::AttrValueMissing, equals, cursor_ - equals);
    return ScanInTag();
  }
  if (c == '"' || c == '\'') return ScanQuotedValue(c);
  if (c == '=') {
    Report(ParseMsg::AttrValueMissing, equals, cursor_ - equals);
    const int32_t run = cursor_;
    while (At(cursor_) > 0x20 && At(cursor_) != '>') ++cursor_;
    Report(ParseMsg::ExtraStringInTag, run, cursor_ - run);
    return mtTagError;
  }
  return ScanUnquotedValue();
}

THTokenKind THBaseParser::ScanQuotedValue(unsigned char quote) {
  const int32_t open = cursor_;
  cursor_ = FindAnyOf(open + 1, quote == '"' ? "\"" : "'");
  if (At(cursor_) == '\0') {
    Report(ParseMsg::AttrQuoteNotClosed, open, cursor_ - open);
    return mtAttrValue;
  }
  const int32_t close = cursor_++;
  if (IsNameStart(At(cursor_))) {
    if (quote == '"')
      Report(ParseMsg::NoBlankAfterAttrValue, close, 2);
    else
      Report(ParseMsg::NoBlankAfterAttrValue, close + 1, 1);
  }
  return mtAttrValue;
}

THTokenKind THBaseParser::ScanUnquotedValue() {
  const int32_t start = cursor_;
  bool plainName = true;
  for (unsigned char c = At(cursor_); c > 0x20 && c != '>' && !(c == '/' && At(cursor_ + 1) == '>');
       c = At(cursor_)) {
    if (c == '<') Report(ParseMsg::LessThanInText, cursor_, 1);
    if (!IsNameChar(c)) plainName = false;
    ++cursor_;
  }
  if (XhtmlQuoting)
    Report(ParseMsg::XhtmlAttrValueNeedsQuotes, start, cursor_ - start);
  else if (!plainName)
    Report(ParseMsg::AttrValueNeedsQuotes, start, cursor_ - start);
  return mtAttrValue;
}

// --- End tags -----------------------------------------------------------------

THTokenKind THBaseParser::ScanEndTagName() {
  rawTextMode_ = false;
  cursor_ = SkipNameChars(cursor_);
  return mtEndTagName;
}

THTokenKind THBaseParser::ScanEndTagClose() {
  if (At(cursor_) == '>') {
    ++cursor_;
    return mtEndTagClose;
  }
  const int32_t from = cursor_;
  cursor_ = FindAnyOf(cursor_, ">");
  if (At(cursor_) == '\0') {
    Report(ParseMsg::EndTagNotClosed, tagStart_, cursor_ - tagStart_);
    return mtEnd;
  }
  Report(ParseMsg::ExtraStringInTag, from, cursor_ - from);
  ++cursor_;
  return mtEndTagClose;
}

}  // namespace tarvel
