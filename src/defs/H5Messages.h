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
  Count
};

// Row i is the message with id i; the first slot is the document-type label.
inline constexpr TMessageDef kHtml5Messages[] = {
    {2604, "obsolete-element", "%s : 廃止された要素です : <%s> (代わり: %s)"},
    // A warning: browsers still honour most of them, and the Nu checker warns too.
    {3614, "obsolete-attribute", "%s : 廃止された属性です : <%s> - %s (代わり: %s)"},
    {2627, "required-child-missing", "%s : <%s>要素には<%s>要素が必要です"},
};

static_assert(std::size(kHtml5Messages) == static_cast<size_t>(H5Msg::Count),
              "kHtml5Messages needs one row per H5Msg");

// Adds the message `id`, its slots filled by `args`, over `length` bytes from
// `position`.
void Report(THErrors& errors, H5Msg id, std::initializer_list<std::string_view> args,
            int32_t position, int32_t length, const THElement* element);

}  // namespace tarvel
