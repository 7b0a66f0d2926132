// The messages that only the HTML5 check reports: one row per message with
// its code, its stable key and its text pattern. The findings HTML 4 pages
// share with it (an unknown element or attribute, a bad value, an element
// out of place) keep the rows of the document validator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "parse/HErrors.h"
#include "parse/MessageDef.h"

namespace tarvel {

enum class H5Msg : int32_t {
  ObsoleteElement,
  ObsoleteAttribute,
  RequiredChildMissing,
  AttributeOnlyWhen,
  ValuesOutOfOrder,
  TextFormatInvalid,
  RequiredAncestorMissing,
  PlaceholderOptionMissing,
  TableColumnEmpty,
  TableRowEmpty,
  TableCellsOverlap,
  Count
};

// Row i is the message with id i; the first slot is the document-type label.
inline constexpr TMessageDef kHtml5Messages[] = {
    {2604, "obsolete-element", "%s : 廃止された要素です : <%s> (代わり: %s)"},
    // A warning: browsers still honour most of them, and the Nu checker warns too.
    {3614, "obsolete-attribute", "%s : 廃止された属性です : <%s> - %s (代わり: %s)"},
    {2627, "required-child-missing", "%s : <%s>要素には<%s>要素が必要です"},
    {2613, "attribute-only-when", "%s : <%s>要素の%s属性は、%s場合にだけ指定できます"},
    {2614, "values-out-of-order", "%s : <%s>要素の属性値は次の関係を満たさなければなりません : %s"},
    {2615, "text-format-invalid", "%s : <%s>要素の内容が%sとして正しくありません"},
    {2628, "required-ancestor-missing", "%s : %sは、%sの中でだけ使えます"},
    {2629, "placeholder-option-missing",
     "%s : required属性を持つ<select>要素の最初の<option>要素は、値が空のプレースホルダーラベルオプションでなければなりません"},
    // The table model errors of the HTML standard's table processing model.
    {2681, "table-column-empty", "%s : 表の%s列目から始まるセルがありません"},
    {2682, "table-row-empty", "%s : 表の行グループの%s行目から始まるセルがありません"},
    {2683, "table-cells-overlap", "%s : 表のセルが前のセルと重なっています : <%s>"},
};

static_assert(std::size(kHtml5Messages) == static_cast<size_t>(H5Msg::Count),
              "kHtml5Messages needs one row per H5Msg");

// Adds the message `id`, its slots filled by `args`, over `length` bytes from
// `position`.
void Report(THErrors& errors, H5Msg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element);

}  // namespace tarvel
