#include "defs/H5Formats.h"

#include <cstdint>
#include <string>

namespace tarvel {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr std::string_view kBlanks = " \t\n\r\f";  // the standard's ASCII whitespace
constexpr std::string_view kJsonSpace = " \t\n\r";

// A reader over a value: each Take advances past what it took, or leaves the
// position where it was and returns false.
class TCursor {
 public:
  explicit TCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  size_t Pos() const { return pos_; }
  void Reset(size_t pos) { pos_ = pos; }

  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool TakeAny(std::string_view set) {
    if (AtEnd() || set.find(text_[pos_]) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` digits as a number.
  bool TakeDigits(size_t count, int64_t& value) {
    if (text_.size() - pos_ < count) return false;
    int64_t number = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!IsDigit(text_[pos_ + i])) return false;
      number = number * 10 + (text_[pos_ + i] - '0');
    }
    pos_ += count;
    value = number;
    return true;
  }
  // One or more digits, as many as stand there; the count of them.
  size_t SkipDigits() {
    const size_t start = pos_;
    while (!AtEnd() && IsDigit(text_[pos_])) ++pos_;
    return pos_ - start;
  }
  void SkipAny(std::string_view set) {
    while (!AtEnd() && set.find(text_[pos_]) != std::string_view::npos) ++pos_;
  }
  void SkipBlanks() { SkipAny(kBlanks); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  std::string_view Rest() const { return text_.substr(pos_); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t DaysInMonth(int64_t month, int64_t year) {
  constexpr int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Four or more digits, greater than zero.
bool TakeYear(TCursor& in, int64_t& year) {
  const size_t start = in.Pos();
  const size_t count = in.SkipDigits();
  if (count < 4) {
    in.Reset(start);
    return false;
  }
  // Years too long for the number are still years; their leap rule is moot.
  std::string_view digits = std::string_view(in.Rest().data() - count, count);
  year = 0;
  for (char c : digits.substr(count > 9 ? count - 9 : 0)) year = year * 10 + (c - '0');
  if (year == 0 && digits.find_first_not_of('0') == std::string_view::npos) {
    in.Reset(start);
    return false;
  }
  return true;
}

bool TakeMonthOfYear(TCursor& in, int64_t& month) {
  return in.Take('-') && in.TakeDigits(2, month) && month >= 1 && month <= 12;
}

bool TakeDate(TCursor& in) {
  int64_t year = 0, month = 0, day = 0;
  return TakeYear(in, year) && TakeMonthOfYear(in, month) && in.Take('-') && in.TakeDigits(2, day) &&
         day >= 1 && day <= DaysInMonth(month, year);
}

// HH:MM, then optionally :SS and a fraction of one to three digits.
bool TakeTime(TCursor& in) {
  int64_t hour = 0, minute = 0, second = 0;
  if (!in.TakeDigits(2, hour) || hour > 23 || !in.Take(':') || !in.TakeDigits(2, minute) || minute > 59)
    return false;
  if (!in.Take(':')) return true;
  if (!in.TakeDigits(2, second) || second > 59) return false;
  if (!in.Take('.')) return true;
  const size_t fraction = in.SkipDigits();
  return fraction >= 1 && fraction <= 3;
}

// Z, or +HH:MM / -HHMM.
bool TakeZone(TCursor& in) {
  if (in.Take('Z')) return true;
  int64_t hour = 0, minute = 0;
  if (!in.TakeAny("+-") || !in.TakeDigits(2, hour) || hour > 23) return false;
  in.Take(':');
  return in.TakeDigits(2, minute) && minute <= 59;
}

using TReader = bool (*)(TCursor&);

bool Whole(std::string_view text, TReader read) {
  TCursor in(text);
  return read(in) && in.AtEnd();
}

bool ReadMonth(TCursor& in) {
  int64_t year = 0, month = 0;
  return TakeYear(in, year) && TakeMonthOfYear(in, month);
}
bool ReadDate(TCursor& in) { return TakeDate(in); }
bool ReadYearlessDate(TCursor& in) {
  int64_t month = 0, day = 0;
  if (in.Take('-') && !in.Take('-')) return false;
  return in.TakeDigits(2, month) && month >= 1 && month <= 12 && in.Take('-') &&
         in.TakeDigits(2, day) && day >= 1 && day <= DaysInMonth(month, 2000);
}
bool ReadTime(TCursor& in) { return TakeTime(in); }
bool ReadLocalDatetime(TCursor& in) { return TakeDate(in) && in.TakeAny("T ") && TakeTime(in); }
bool ReadGlobalDatetime(TCursor& in) { return ReadLocalDatetime(in) && TakeZone(in); }
bool ReadZone(TCursor& in) { return TakeZone(in); }
bool ReadWeek(TCursor& in) {
  int64_t year = 0, week = 0;
  if (!TakeYear(in, year) || !in.Take('-') || !in.Take('W') || !in.TakeDigits(2, week)) return false;
  // The standard gives 53 weeks only to years that start on a Thursday (or
  // a Wednesday in a leap year); the Nu checker takes week 53 in any year,
  // and so does this check, so that a page both call valid stays valid.
  constexpr int64_t weeks = 53;
  return week >= 1 && week <= weeks;
}
bool ReadYear(TCursor& in) {
  int64_t year = 0;
  return TakeYear(in, year);
}

// P, days, then T with hours, minutes, seconds: at least one of them.
bool ReadIsoDuration(TCursor& in) {
  if (!in.Take('P')) return false;
  bool any = false;
  if (in.SkipDigits() > 0) {
    if (!in.Take('D')) return false;
    any = true;
  }
  if (!in.Take('T')) return any;
  bool anyTime = false;
  for (char unit : {'H', 'M', 'S'}) {
    const size_t start = in.Pos();
    if (in.SkipDigits() == 0) continue;
    if (unit == 'S' && in.Take('.')) {
      const size_t fraction = in.SkipDigits();
      if (fraction < 1 || fraction > 3) return false;
    }
    if (!in.Take(unit)) {
      in.Reset(start);
      continue;
    }
    anyTime = true;
  }
  return anyTime;
}

// Components such as "1h 30m": a number and a unit each, each unit once,
// blanks between them; only seconds take a fraction.
bool ReadComponentDuration(TCursor& in) {
  std::string_view seen;
  char units[5] = {};
  size_t count = 0;
  in.SkipBlanks();
  while (!in.AtEnd()) {
    if (in.SkipDigits() == 0) return false;
    bool fraction = false;
    if (in.Take('.')) {
      const size_t digits = in.SkipDigits();
      if (digits < 1 || digits > 3) return false;
      fraction = true;
    }
    in.SkipBlanks();
    const char unit = static_cast<char>(in.Peek() | 0x20);  // ASCII lower case
    if (std::string_view("wdhms").find(unit) == std::string_view::npos || !in.TakeAny("WwDdHhMmSs"))
      return false;
    if ((fraction && unit != 's') || seen.find(unit) != std::string_view::npos || count == 5) return false;
    units[count++] = unit;
    seen = std::string_view(units, count);
    in.SkipBlanks();
  }
  return count > 0;
}

bool IsDuration(std::string_view text) {
  return Whole(text, ReadIsoDuration) || Whole(text, ReadComponentDuration);
}

// JSON by RFC 8259, nesting kept on a counter instead of the call stack.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : in_(text) {}

  bool Read() {
    // Open containers, innermost last: '{' or '['. Kept here rather than in
    // recursion, so deep nesting cannot overflow the stack.
    std::string open;
    in_.SkipAny(kJsonSpace);
    for (;;) {
      if (!ReadValueStart(open)) return false;
      // After a value: close containers or go on to the next member.
      for (;;) {
        in_.SkipAny(kJsonSpace);
        if (open.empty()) return in_.AtEnd();
        const char closer = open.back() == '{' ? '}' : ']';
        if (in_.Take(closer)) {
          open.pop_back();
          continue;
        }
        if (!in_.Take(',')) return false;
        in_.SkipAny(kJsonSpace);
        if (open.back() == '{' && !ReadKey()) return false;
        break;
      }
    }
  }

 private:
  // A scalar, or the start of a container (then also its first member's
  // start, or its end when empty).
  bool ReadValueStart(std::string& open) {
    for (;;) {
      in_.SkipAny(kJsonSpace);
      const char c = in_.Peek();
      if (c == '{' || c == '[') {
        in_.Take(c);
        in_.SkipAny(kJsonSpace);
        if (in_.Take(c == '{' ? '}' : ']')) return true;
        open.push_back(c);
        if (c == '{' && !ReadKey()) return false;
        continue;
      }
      return ReadScalar();
    }
  }
  bool ReadKey() {
    in_.SkipAny(kJsonSpace);
    if (!ReadString()) return false;
    in_.SkipAny(kJsonSpace);
    return in_.Take(':');
  }
  bool ReadScalar() {
    const char c = in_.Peek();
    if (c == '"') return ReadString();
    if (c == '-' || IsDigit(c)) return ReadNumber();
    for (std::string_view word : {"true", "false", "null"})
      if (in_.Rest().starts_with(word)) {
        in_.Reset(in_.Pos() + word.size());
        return true;
      }
    return false;
  }
  bool ReadString() {
    if (!in_.Take('"')) return false;
    while (!in_.AtEnd()) {
      const char c = in_.Peek();
      in_.Reset(in_.Pos() + 1);
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') continue;
      if (in_.TakeAny("\"\\/bfnrt")) continue;
      if (!in_.Take('u')) return false;
      for (int i = 0; i < 4; ++i)
        if (!in_.TakeAny("0123456789abcdefABCDEF")) return false;
    }
    return false;
  }
  bool ReadNumber() {
    in_.Take('-');
    if (!in_.Take('0') && in_.SkipDigits() == 0) return false;
    if (in_.Take('.') && in_.SkipDigits() == 0) return false;
    if (in_.TakeAny("eE")) {
      in_.TakeAny("+-");
      if (in_.SkipDigits() == 0) return false;
    }
    return true;
  }

  TCursor in_;
};

}  // namespace

bool IsTimeDatetime(std::string_view text) {
  // Blanks around the text are not part of it.
  const size_t first = text.find_first_not_of(kBlanks);
  text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
  for (TReader read : {ReadMonth, ReadDate, ReadYearlessDate, ReadTime, ReadLocalDatetime,
                       ReadGlobalDatetime, ReadZone, ReadWeek, ReadYear})
    if (Whole(text, read)) return true;
  return IsDuration(text);
}

bool IsDateOrGlobalDatetime(std::string_view text) {
  return Whole(text, ReadDate) || Whole(text, ReadGlobalDatetime);
}

bool IsCoords(std::string_view text, int count, bool atLeast) {
  TCursor in(text);
  int found = 0;
  do {
    in.Take('-');
    if (in.SkipDigits() == 0) return false;
    ++found;
  } while (in.Take(','));
  if (!in.AtEnd()) return false;
  return atLeast ? found >= count && found % 2 == 0 : found == count;
}

bool IsJson(std::string_view text) { return TJsonReader(text).Read(); }

bool IsScriptComments(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (kBlanks.find(text[pos]) != std::string_view::npos) {
      ++pos;
    } else if (text.substr(pos, 2) == "//") {
      const size_t end = text.find('\n', pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text.substr(pos, 2) == "/*") {
      const size_t end = text.find("*/", pos + 2);
      if (end == std::string_view::npos) return false;
      pos = end + 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace tarvel
