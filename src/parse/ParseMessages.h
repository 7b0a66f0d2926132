// The messages of markup parsing: one row per code with its stable key and
// its text. Call sites pass only the code and the span.
#pragma once

#include <cstdint>
#include <string_view>

#include "parse/HErrors.h"
#include "parse/MessageDef.h"

namespace tarvel {

enum class ParseMsg : int32_t {
  LessThanInText = 1001,
  GreaterThanInText = 1002,
  XmlDeclCutOff = 1101,
  XmlDeclInContent = 1106,
  DocTypeCutOff = 1121,
  DocTypeWrong = 1122,
  NonXhtmlDocTypeAfterXmlDecl = 1126,
  DocTypeInContent = 1127,
  ProcInstrCutOff = 1131,
  CDataCutOff = 1141,
  MarkedSectionNotClosed = 1142,
  StartTagNotClosed = 1201,
  ExtraStringInTag = 1202,
  EndTagMisplaced = 1211,
  EndTagMissing = 1212,
  SelfClosingNonVoid = 1231,
  StartTagIgnored = 1232,
  EndTagNotClosed = 1301,
  StartTagMissing = 1302,
  DuplicateAttribute = 1403,
  AttrValueMissing = 1411,
  AttrQuoteNotClosed = 1412,
  CommentNotClosed = 1501,
  UnknownCharacterReference = 1601,
  CharacterReferenceWithoutSemicolon = 1602,
  XhtmlElementNameCase = 2305,
  XhtmlAttrNameCase = 2405,
  AttrValueNeedsQuotes = 2413,
  XhtmlAttrValueNeedsQuotes = 2414,
  XhtmlAttrMinimized = 2416,
  ExtraStringAtStart = 2509,
  UnknownDocType = 3123,
  UnknownHtml = 3124,
  UnknownXhtml = 3125,
  NoDocType = 3129,
  Html5TooComplex = 3193,
  // Worded as advice, that a blank before "/>" is safer, and not as an error.
  BlankBeforeEmptyTagClose = 3304,
  EndTagOmitted = 3391,
  NoBlankAfterAttrValue = 3402,
};

constexpr int32_t Code(ParseMsg code) { return static_cast<int32_t>(code); }

// Sorted by code. An unknown HTML or XHTML and a missing DOCTYPE are
// verdicts on the whole page.
inline constexpr TMessageDef kParseMessages[] = {
    {Code(ParseMsg::LessThanInText), "lt-in-text", "文字\"<\"を直接書くことはできません"},
    {Code(ParseMsg::GreaterThanInText), "gt-in-text", "文字\">\"を直接書くことはできません"},
    {Code(ParseMsg::XmlDeclCutOff), "xml-decl-cut-off", "XML宣言が途中で切れています"},
    {Code(ParseMsg::XmlDeclInContent), "xml-decl-in-content",
     "XML宣言らしき文字列が文書の途中にあります"},
    {Code(ParseMsg::DocTypeCutOff), "doctype-cut-off", "DOCTYPE宣言が途中で切れています"},
    {Code(ParseMsg::DocTypeWrong), "doctype-wrong", "DOCTYPE宣言に誤りがあります - \"%s\"と判断します。"},
    {Code(ParseMsg::NonXhtmlDocTypeAfterXmlDecl), "non-xhtml-doctype-after-xml-decl",
     "XML宣言後にXHTML以外のDOCTYPE宣言があります"},
    {Code(ParseMsg::DocTypeInContent), "doctype-in-content",
     "DOCTYPE宣言らしき文字列が文書の途中にあります"},
    {Code(ParseMsg::ProcInstrCutOff), "proc-instr-cut-off", "処理命令が途中で切れています"},
    {Code(ParseMsg::CDataCutOff), "cdata-cut-off", "CDATAマーク区間が途中で切れています"},
    {Code(ParseMsg::MarkedSectionNotClosed), "marked-section-not-closed",
     "閉じられていないマーク区間があります"},
    {Code(ParseMsg::StartTagNotClosed), "start-tag-not-closed", "開始タグが閉じられていません"},
    {Code(ParseMsg::ExtraStringInTag), "extra-string-in-tag", "タグ内に余計な文字列があります"},
    {Code(ParseMsg::EndTagMisplaced), "end-tag-misplaced",
     "対応する終了タグを正しい位置に確認できません : <%s>"},
    {Code(ParseMsg::EndTagMissing), "end-tag-missing",
     "対応する終了タグを正しい位置に確認できません : <%s>"},
    {Code(ParseMsg::SelfClosingNonVoid), "self-closing-non-void",
     "空要素でない要素の開始タグを\"/>\"で閉じることはできません - <%s>"},
    {Code(ParseMsg::StartTagIgnored), "start-tag-ignored", "この位置の開始タグは無視されます - <%s>"},
    {Code(ParseMsg::EndTagNotClosed), "end-tag-not-closed", "終了タグが閉じられていません"},
    {Code(ParseMsg::StartTagMissing), "start-tag-missing",
     "対応する開始タグを正しい位置に確認できません : </%s>"},
    {Code(ParseMsg::DuplicateAttribute), "duplicate-attribute", "同じ属性が二回以上指定されています - %s"},
    {Code(ParseMsg::AttrValueMissing), "attr-value-missing", "属性値がありません"},
    {Code(ParseMsg::AttrQuoteNotClosed), "attr-quote-not-closed", "属性値の引用符が閉じられていません"},
    {Code(ParseMsg::CommentNotClosed), "comment-not-closed", "閉じられていないコメントがあります"},
    {Code(ParseMsg::UnknownCharacterReference), "unknown-character-reference",
     "未定義の文字参照です - &%s;"},
    {Code(ParseMsg::CharacterReferenceWithoutSemicolon), "character-reference-without-semicolon",
     "文字参照が\";\"で終わっていません - &%s"},
    {Code(ParseMsg::XhtmlElementNameCase), "xhtml-element-name-case",
     "XHTMLでは要素名は英小文字で定義されています"},
    {Code(ParseMsg::XhtmlAttrNameCase), "xhtml-attr-name-case", "XHTMLでは属性名は英小文字で定義されています"},
    {Code(ParseMsg::AttrValueNeedsQuotes), "attr-value-needs-quotes", "この属性値には引用符が必要です"},
    {Code(ParseMsg::XhtmlAttrValueNeedsQuotes), "xhtml-attr-value-needs-quotes",
     "XHTMLではすべての属性値に引用符が必要です"},
    {Code(ParseMsg::XhtmlAttrMinimized), "xhtml-attr-minimized", "XHTMLでは属性名は省略できません"},
    {Code(ParseMsg::ExtraStringAtStart), "extra-string-at-start", "文頭に余計な文字列があります"},
    {Code(ParseMsg::UnknownDocType), "unknown-doctype", "未知またはサポート外のDOCTYPEです"},
    {Code(ParseMsg::UnknownHtml), "unknown-html", "未知またはサポート外のHTMLです", true},
    {Code(ParseMsg::UnknownXhtml), "unknown-xhtml", "未知またはサポート外のXHTMLです", true},
    {Code(ParseMsg::NoDocType), "no-doctype", "DOCTYPE宣言がありません", true},
    {Code(ParseMsg::Html5TooComplex), "html5-page-too-complex",
     "要素の入れ子が深すぎるか、属性または閉じていない書式要素が多すぎるため、HTML5の規則ではチェックしませんでした"},
    {Code(ParseMsg::BlankBeforeEmptyTagClose), "blank-before-empty-tag-close",
     "\"/>\"の前には空白を入れる方が安全です"},
    {Code(ParseMsg::EndTagOmitted), "end-tag-omitted", "終了タグが省略されています - <%s>"},
    {Code(ParseMsg::NoBlankAfterAttrValue), "no-blank-after-attr-value",
     "属性値と次の属性名との間に空白がありません"},
};

const TMessageDef& ParseMessage(ParseMsg code);

// Adds the message of `code` over `length` bytes from `position`, its "%s"
// slots filled with `args` in order.
void Report(THErrors& errors, ParseMsg code, int32_t position, int32_t length,
            const THElement* element = nullptr, std::initializer_list<std::string_view> args = {});

// Texts of the parse subsystem besides the markup messages: why a page or
// file is refused.
namespace ParseText {
inline constexpr std::string_view TextTooLarge = "ページが大きすぎてチェックできません";
// The reason given for a path that is no regular file, followed by its kind.
inline constexpr std::string_view NotRegularFile = "通常のファイルではありません: ";
inline constexpr std::string_view KindFolder = "フォルダ";
inline constexpr std::string_view KindFifo = "名前付きパイプ (FIFO)";
inline constexpr std::string_view KindCharDevice = "キャラクタデバイス";
inline constexpr std::string_view KindBlockDevice = "ブロックデバイス";
inline constexpr std::string_view KindSocket = "ソケット";
inline constexpr std::string_view KindOther = "特殊なファイル";
}  // namespace ParseText

}  // namespace tarvel
