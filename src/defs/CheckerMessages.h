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
  Count
};

struct CheckerMessageDef {
  CheckerMsg id;
  int32_t code;
  // Stable across versions, for filtering messages by name.
  std::string_view key;
  std::string_view text;
};

// Row i is the message with id i. The first slot of every message about an
// element or attribute of a checked type is the document-type label.
inline constexpr CheckerMessageDef kCheckerMessages[] = {
    {CheckerMsg::NotHtml, 911, "not-html", "このファイルはHTML文書ではありません"},
    {CheckerMsg::CheckSkipped, 3151, "check-skipped", "詳細なチェックはスキップされました"},
    {CheckerMsg::UnsupportedSkipped, 3151, "unsupported-doctype-skipped",
     "サポート外の文書型 - 詳細なチェックはスキップされました"},
    {CheckerMsg::CheckedAs, 3152, "checked-as", "\"%s\"としてチェックしました"},
    {CheckerMsg::CheckedWithSubstitute, 3152, "checked-with-substitute",
     "サポート外の文書型 - \"%s\"で代用チェックしました"},
    {CheckerMsg::UndefinedElement, 2601, "undefined-element", "%s : 未定義の要素名 : <%s>"},
    {CheckerMsg::XhtmlEmptyTagForm, 2321, "xhtml-empty-tag-form",
     "XHTMLでは空要素タグは\"/>\"で閉じる必要があります"},
    {CheckerMsg::XhtmlNonEmptyTagForm, 2322, "xhtml-non-empty-tag-form",
     "XHTMLでは非空要素タグを\"/>\"で閉じることはできません"},
    {CheckerMsg::ExcludedDescendant, 2625, "excluded-descendant",
     "%s : <%s>要素の子孫に<%s>要素を含めることはできません"},
    {CheckerMsg::ChildNotAllowed, 2621, "child-not-allowed",
     "%s : <%s>要素の子に<%s>要素を入れることはできません"},
    {CheckerMsg::NotAllowedHere, 2623, "element-not-allowed-here",
     "%s : この位置に<%s>要素を入れることはできません"},
    {CheckerMsg::TextNotAllowed, 2621, "text-not-allowed",
     "%s : <%s>要素の中に直接テキストを書くことはできません"},
    {CheckerMsg::UndefinedAttribute, 2611, "undefined-attribute",
     "%s : 未定義の属性名 : <%s> - %s"},
    {CheckerMsg::BadUriCharacter, 2631, "bad-uri-character",
     "URI中にURIに使えない文字が含まれています"},
    {CheckerMsg::InvalidAttributeValue, 2612, "invalid-attribute-value",
     "%s : 無効な属性値 : <%s> - %s - \"%s\""},
    {CheckerMsg::AttributeValueRequired, 2415, "attribute-value-required",
     "%s : 属性値がありません - <%s> - %s"},
    {CheckerMsg::IdNameMismatch, 2642, "id-name-mismatch",
     "同一要素でid属性値とname属性値が一致していません"},
    {CheckerMsg::DuplicateIdName, 2641, "duplicate-id-name", "id/name属性値の重複 - \"%s\""},
};

static_assert(std::size(kCheckerMessages) == static_cast<size_t>(CheckerMsg::Count),
              "kCheckerMessages needs one row per CheckerMsg");

constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < std::size(kCheckerMessages); ++i)
    if (kCheckerMessages[i].id != static_cast<CheckerMsg>(i)) return false;
  return true;
}
static_assert(RowsInIdOrder(), "row i of kCheckerMessages must be CheckerMsg i");

constexpr const CheckerMessageDef& CheckerMessage(CheckerMsg id) {
  return kCheckerMessages[static_cast<size_t>(id)];
}

// Adds the message `id`, its slots filled by `args`, over `length` bytes from
// `position`.
void Report(THErrors& errors, CheckerMsg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element);

}  // namespace tarvel
