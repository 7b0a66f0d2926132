// The value formats of the HTML standard that the HTML5 check reads beyond
// keywords and numbers: dates and times, area coordinates, JSON and the
// comments a script with src may hold. Each reads its text once, front to back.
#pragma once

#include <string_view>

namespace tarvel {

// A valid date, month, yearless date, time, local or global date and time,
// time-zone offset, week, year or duration string: what the time element's
// datetime attribute, or its text without one, may say.
bool IsTimeDatetime(std::string_view text);
// A valid date string, or a valid global date and time string (ins, del).
bool IsDateOrGlobalDatetime(std::string_view text);
// Comma-separated integers, `count` of them; with `atLeast`, `count` or more
// and an even number of them (a polygon).
bool IsCoords(std::string_view text, int count, bool atLeast);
bool IsJson(std::string_view text);
// Blanks, /* */ and // comments only.
bool IsScriptComments(std::string_view text);

}  // namespace tarvel
