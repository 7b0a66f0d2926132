// The messages of the document validator: one row per message with its code,
// its stable key and its text pattern, whose "%s" slots FormatMessage fills.
// A code can have more than one text, so rows are named by CheckerMsg, not by
// the code. Call sites pass only the id, the arguments and the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "parse/HErrors.h"
#include "parse/MessageDef.h"

namespace tarvel {

enum class CheckerMsg : int32_t {
  NotHtml,
  CheckSkipped,
  UnsupportedSkipped,
  CheckedAs,
  CheckedWithSubstitute,
  UndefinedElement,
  XhtmlEmptyTagForm,
  XhtmlNonEmptyTagForm,
  ExcludedDescendant,
  ChildNotAllowed,
  NotAllowedHere,
  TextNotAllowed,
  UndefinedAttribute,
  BadUriCharacter,
  InvalidAttributeValue,
  AttributeValueRequired,
  IdNameMismatch,
  DuplicateIdName,
  RequiredAttributeMissing,
  ContentOutOfOrder,
  ContentIncomplete,
  IdCaseDuplicate,
  UndefinedEntity,
  BareAmpersand,
  DisallowedCharacter,
  CommentDoubleHyphen,
  HtmlNetTag,
  Count
};

// Row i is the message with id i. The first slot of every message about an
// element or attribute of a checked type is the document-type label. Not
// HTML, and the detailed check skipped or done as another type, are
// verdicts on the whole page.
inline constexpr TMessageDef kCheckerMessages[] = {
    {911, "not-html", "このファイルはHTML文書ではありません", true},
    {3151, "check-skipped", "詳細なチェックはスキップされました", true},
    {3151, "unsupported-doctype-skipped", "サポート外の文書型 - 詳細なチェックはスキップされました",
     true},
    {3152, "checked-as", "\"%s\"としてチェックしました", true},
    {3152, "checked-with-substitute", "サポート外の文書型 - \"%s\"で代用チェックしました", true},
    {2601, "undefined-element", "%s : 未定義の要素名 : <%s>"},
    {2321, "xhtml-empty-tag-form", "XHTMLでは空要素タグは\"/>\"で閉じる必要があります"},
    {2322, "xhtml-non-empty-tag-form", "XHTMLでは非空要素タグを\"/>\"で閉じることはできません"},
    {2625, "excluded-descendant", "%s : <%s>要素の子孫に<%s>要素を含めることはできません"},
    {2621, "child-not-allowed", "%s : <%s>要素の子に<%s>要素を入れることはできません"},
    {2623, "element-not-allowed-here", "%s : この位置に<%s>要素を入れることはできません"},
    {2621, "text-not-allowed", "%s : <%s>要素の中に直接テキストを書くことはできません"},
    {2611, "undefined-attribute", "%s : 未定義の属性名 : <%s> - %s"},
    {2631, "bad-uri-character", "URI中にURIに使えない文字が含まれています"},
    {2612, "invalid-attribute-value", "%s : 無効な属性値 : <%s> - %s - \"%s\""},
    {2415, "attribute-value-required", "%s : 属性値がありません - <%s> - %s"},
    {2642, "id-name-mismatch", "同一要素でid属性値とname属性値が一致していません"},
    {2641, "duplicate-id-name", "id/name属性値の重複 - \"%s\""},
    // The strict check's rules of the DTDs and of SGML.
    {2651, "required-attribute-missing", "%s : 必須属性がありません : <%s> - %s"},
    {2626, "content-out-of-order", "%s : <%s>要素の中のこの位置に<%s>要素を入れることはできません"},
    {2627, "content-incomplete", "%s : <%s>要素の内容が足りません"},
    {2643, "id-case-duplicate", "大文字小文字の違いだけのid属性値の重複 - \"%s\""},
    {2661, "undefined-entity", "未定義の実体参照です : &%s;"},
    {1161, "bare-ampersand", "\"&\"が実体参照または文字参照になっていません"},
    {1171, "disallowed-character", "文書の文字集合にない文字です : U+%s"},
    {1151, "comment-double-hyphen", "コメントの中に\"--\"を書くことはできません"},
    {1152, "html-net-tag", "HTMLでは\"/>\"の\"/\"でタグが終わり、\">\"は文字になります"},
};

static_assert(std::size(kCheckerMessages) == static_cast<size_t>(CheckerMsg::Count),
              "kCheckerMessages needs one row per CheckerMsg");

constexpr const TMessageDef& CheckerMessage(CheckerMsg id) {
  return kCheckerMessages[static_cast<size_t>(id)];
}

// Adds the message `id`, its slots filled by `args`, over `length` bytes from
// `position`.
void Report(THErrors& errors, CheckerMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element);

}  // namespace tarvel
