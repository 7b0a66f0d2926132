// The messages of markup parsing: one row per code with its stable key and
// its text. Call sites pass only the code and the span.
#pragma once

#include <cstdint>
#include <string_view>

#include "parse/HErrors.h"

namespace tarvel {

enum class ParseMsg : int32_t {
  LessThanInText = 1001,
  GreaterThanInText = 1002,
  XmlDeclCutOff = 1101,
  DocTypeCutOff = 1121,
  ProcInstrCutOff = 1131,
  CDataCutOff = 1141,
  StartTagNotClosed = 1201,
  ExtraStringInTag = 1202,
  EndTagNotClosed = 1301,
  AttrValueMissing = 1411,
  AttrQuoteNotClosed = 1412,
  CommentNotClosed = 1501,
  AttrValueNeedsQuotes = 2413,
  XhtmlAttrValueNeedsQuotes = 2414,
  NoBlankAfterAttrValue = 3402,
};

struct ParseMessageDef {
  ParseMsg code;
  // Stable across versions, for filtering messages by name.
  std::string_view key;
  std::string_view text;
};

// Sorted by code.
inline constexpr ParseMessageDef kParseMessages[] = {
    {ParseMsg::LessThanInText, "lt-in-text", "文字\"<\"を直接書くことはできません"},
    {ParseMsg::GreaterThanInText, "gt-in-text", "文字\">\"を直接書くことはできません"},
    {ParseMsg::XmlDeclCutOff, "xml-decl-cut-off", "XML宣言が途中で切れています"},
    {ParseMsg::DocTypeCutOff, "doctype-cut-off", "DOCTYPE宣言が途中で切れています"},
    {ParseMsg::ProcInstrCutOff, "proc-instr-cut-off", "処理命令が途中で切れています"},
    {ParseMsg::CDataCutOff, "cdata-cut-off", "CDATAマーク区間が途中で切れています"},
    {ParseMsg::StartTagNotClosed, "start-tag-not-closed", "開始タグが閉じられていません"},
    {ParseMsg::ExtraStringInTag, "extra-string-in-tag", "タグ内に余計な文字列があります"},
    {ParseMsg::EndTagNotClosed, "end-tag-not-closed", "終了タグが閉じられていません"},
    {ParseMsg::AttrValueMissing, "attr-value-missing", "属性値がありません"},
    {ParseMsg::AttrQuoteNotClosed, "attr-quote-not-closed", "属性値の引用符が閉じられていません"},
    {ParseMsg::CommentNotClosed, "comment-not-closed", "閉じられていないコメントがあります"},
    {ParseMsg::AttrValueNeedsQuotes, "attr-value-needs-quotes", "この属性値には引用符が必要です"},
    {ParseMsg::XhtmlAttrValueNeedsQuotes, "xhtml-attr-value-needs-quotes",
     "XHTMLではすべての属性値に引用符が必要です"},
    {ParseMsg::NoBlankAfterAttrValue, "no-blank-after-attr-value",
     "属性値と次の属性名との間に空白がありません"},
};

const ParseMessageDef& ParseMessage(ParseMsg code);

// Adds the message of `code` over `length` bytes from `position`.
void Report(THErrors& errors, ParseMsg code, int32_t position, int32_t length,
            const THElement* element = nullptr);

}  // namespace tarvel
