#include "parse/RegExp.h"

#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "parse/Utf8.h"

namespace tarvel {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

void AppendHexEscape(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

// Rewrites a pattern of the program's dialect into PCRE2 syntax: "^" and "$"
// away from the ends become literal, and with `ignoreCase` every ASCII letter
// matches both of its cases (PCRE2's own caseless mode would fold all of
// Unicode in UTF mode).
class PatternTranslator {
 public:
  PatternTranslator(std::string_view pattern, bool ignoreCase)
      : in_(pattern), ignoreCase_(ignoreCase) {}

  std::string Translate() {
    while (at_ < in_.size()) {
      const unsigned char c = static_cast<unsigned char>(in_[at_]);
      if (c == '^') {
        out_ += at_ == 0 ? "^" : "\\^";
        ++at_;
      } else if (c == '$') {
        out_ += at_ + 1 == in_.size() ? "$" : "\\$";
        ++at_;
      } else if (c == '\\') {
        TranslateEscape();
      } else if (c == '[') {
        TranslateClass();
      } else if (ignoreCase_ && IsAsciiLetter(c)) {
        AppendBothCases(c);
        ++at_;
      } else {
        CopyCharacter();
      }
    }
    return out_;
  }

 private:
  void CopyCharacter() {
    const size_t n = Utf8SequenceLength(in_, at_);
    out_.append(in_.substr(at_, n));
    at_ += n;
  }

  void AppendBothCases(unsigned char c) {
    out_ += '[';
    out_ += static_cast<char>(c | 0x20);
    out_ += static_cast<char>(c & ~0x20);
    out_ += ']';
  }

  // The code named by a "\xHH" escape at the cursor, -1 when there is none.
  int HexEscapeHere() const {
    if (at_ + 3 >= in_.size() || in_[at_] != '\\' || in_[at_ + 1] != 'x') return -1;
    const int high = HexValue(in_[at_ + 2]), low = HexValue(in_[at_ + 3]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
  }

  // "\xHH" names a character by its code; any other escape is kept as it is.
  void TranslateEscape() {
    if (const int code = HexEscapeHere(); code >= 0) {
      if (ignoreCase_ && IsAsciiLetter(static_cast<unsigned char>(code)))
        AppendBothCases(static_cast<unsigned char>(code));
      else
        out_.append(in_.substr(at_, 4));
      at_ += 4;
      return;
    }
    out_ += '\\';
    ++at_;
    if (at_ < in_.size()) CopyCharacter();  // a trailing "\" is left for PCRE2 to refuse
  }

  // One class member: a character, "\xHH" or "\" and a character. Returns its
  // code when it is a single byte, -1 otherwise.
  int CopyClassMember() {
    if (const int code = HexEscapeHere(); code >= 0) {
      out_.append(in_.substr(at_, 4));
      at_ += 4;
      return code;
    }
    if (in_[at_] == '\\') {
      out_ += '\\';
      ++at_;
      if (at_ >= in_.size()) return -1;
      const unsigned char c = static_cast<unsigned char>(in_[at_]);
      CopyCharacter();
      return IsAsciiLetter(c) ? -1 : c;  // "\d", "\w" and the like are not letters
    }
    const unsigned char c = static_cast<unsigned char>(in_[at_]);
    if (c == '-') {
      // Escaped, since the ranges AppendOtherCases adds after a closing "-"
      // would otherwise turn it into a range.
      out_ += "\\-";
      ++at_;
      return c;
    }
    CopyCharacter();
    return c < 0x80 ? c : -1;
  }

  // A class is copied as written; with ignoreCase the other case of every
  // letter it covers is appended as extra ranges.
  void TranslateClass() {
    out_ += '[';
    ++at_;
    if (at_ < in_.size() && in_[at_] == '^') {
      out_ += '^';
      ++at_;
    }
    std::vector<std::pair<int, int>> ranges;
    bool first = true;
    while (at_ < in_.size() && (in_[at_] != ']' || first)) {
      first = false;
      const int lo = CopyClassMember();
      int hi = lo;
      if (at_ + 1 < in_.size() && in_[at_] == '-' && in_[at_ + 1] != ']') {
        out_ += '-';
        ++at_;
        hi = CopyClassMember();
      }
      if (lo >= 0 && hi >= lo) ranges.emplace_back(lo, hi);
    }
    if (ignoreCase_) AppendOtherCases(ranges);
    if (at_ < in_.size()) {  // an unclosed class is left for PCRE2 to refuse
      out_ += ']';
      ++at_;
    }
  }

  void AppendOtherCases(const std::vector<std::pair<int, int>>& ranges) {
    for (auto [lo, hi] : ranges) {
      for (int base : {'A', 'a'}) {
        const int from = std::max(lo, base), to = std::min(hi, base + 25);
        if (from > to) continue;
        AppendHexEscape(out_, static_cast<unsigned char>(from ^ 0x20));
        out_ += '-';
        AppendHexEscape(out_, static_cast<unsigned char>(to ^ 0x20));
      }
    }
  }

  std::string_view in_;
  bool ignoreCase_;
  size_t at_ = 0;
  std::string out_;
};

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

struct CompiledPattern {
  std::unique_ptr<pcre2_code, CodeDeleter> code;
  std::string error;  // set when the pattern could not be compiled
};

std::string ErrorText(int errorCode) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(errorCode, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

std::shared_ptr<const CompiledPattern> Compile(std::string_view pattern, bool ignoreCase) {
  auto compiled = std::make_shared<CompiledPattern>();
  const std::string translated = PatternTranslator(pattern, ignoreCase).Translate();
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  compiled->code.reset(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                    PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | PCRE2_NO_AUTO_CAPTURE,
                    &errorCode, &errorOffset, context.get()));
  if (!compiled->code) {
    compiled->error = "invalid pattern \"" + std::string(pattern) + "\": " + ErrorText(errorCode);
    return compiled;
  }
  // Without the JIT the interpreter still matches, only slower.
  pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE);
  return compiled;
}

constexpr size_t kMaxCached = 10000;

// Every distinct (pattern, flag) is compiled once per process. The patterns
// come from the built-in definitions, so the set stays small; a runaway set
// is dropped wholesale rather than grown without bound.
std::shared_ptr<const CompiledPattern> SharedLookup(std::string_view pattern, bool ignoreCase) {
  static std::shared_mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const CompiledPattern>> cache;

  std::string key(1, ignoreCase ? 'i' : 'c');
  key.append(pattern);
  {
    std::shared_lock lock(mutex);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
  }
  auto compiled = Compile(pattern, ignoreCase);
  std::unique_lock lock(mutex);
  if (cache.size() >= kMaxCached) cache.clear();
  return cache.emplace(std::move(key), std::move(compiled)).first->second;
}

struct PatternHash {
  using is_transparent = void;
  size_t operator()(std::string_view pattern) const {
    return std::hash<std::string_view>()(pattern);
  }
};

// Each thread also keeps the patterns it has used: a check asks for one per
// attribute value, and this way a lookup takes no lock, copies nothing and
// touches no shared counter. The pattern stays alive until this thread's
// next lookup.
const CompiledPattern& Lookup(std::string_view pattern, bool ignoreCase) {
  using LocalCache = std::unordered_map<std::string, std::shared_ptr<const CompiledPattern>,
                                        PatternHash, std::equal_to<>>;
  thread_local LocalCache local[2];
  LocalCache& mine = local[ignoreCase ? 1 : 0];
  if (auto found = mine.find(pattern); found != mine.end()) return *found->second;
  auto compiled = SharedLookup(pattern, ignoreCase);
  if (mine.size() >= kMaxCached) mine.clear();
  return *mine.emplace(std::string(pattern), std::move(compiled)).first->second;
}

const CompiledPattern& Require(std::string_view pattern, bool ignoreCase) {
  const CompiledPattern& compiled = Lookup(pattern, ignoreCase);
  if (!compiled.code) throw ERegexError(compiled.error);
  return compiled;
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

pcre2_match_data* ThreadMatchData() {
  thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create(1, nullptr));
  return data.get();
}

struct Span {
  size_t start;
  size_t end;
};

// The leftmost match at or after `from`, or nothing.
std::optional<Span> Match(const CompiledPattern& compiled, std::string_view text, size_t from) {
  pcre2_match_data* data = ThreadMatchData();
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  int rc = pcre2_match(compiled.code.get(), subject, text.size(), from, 0, data, nullptr);
  // The JIT backtracks on a small fixed stack that a group repeated a few
  // thousand times overflows; the interpreter keeps that data on the heap.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(compiled.code.get(), subject, text.size(), from, PCRE2_NO_JIT, data, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (rc < 0) throw ERegexError("pattern match failed: " + ErrorText(rc));
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  return Span{ovector[0], ovector[1]};
}

}  // namespace

int32_t RegexReplaceFirst(std::string_view pattern, bool ignoreCase, std::string_view replacement,
                          std::string& text) {
  const CompiledPattern& compiled = Require(pattern, ignoreCase);
  const std::optional<Span> hit = Match(compiled, text, 0);
  if (!hit) return 0;
  text.replace(hit->start, hit->end - hit->start, replacement);
  return 1;
}

int32_t RegexReplaceAll(std::string_view pattern, bool ignoreCase, std::string_view replacement,
                        std::string& text) {
  const CompiledPattern& compiled = Require(pattern, ignoreCase);
  std::string out;
  int32_t count = 0;
  size_t copied = 0;  // text before this offset is already in `out`
  size_t from = 0;
  while (from <= text.size()) {
    const std::optional<Span> hit = Match(compiled, text, from);
    if (!hit) break;
    out.append(text, copied, hit->start - copied);
    out.append(replacement);
    ++count;
    copied = from = hit->end;
    if (hit->start == hit->end) {
      if (from == text.size()) break;
      const size_t n = Utf8SequenceLength(text, from);
      out.append(text, from, n);
      copied = from += n;
    }
  }
  if (count == 0) return 0;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return count;
}

RegexHit RegexFindFirst(std::string_view pattern, bool ignoreCase, std::string_view text) {
  const CompiledPattern& compiled = Require(pattern, ignoreCase);
  const std::optional<Span> hit = Match(compiled, text, 0);
  if (!hit) return {};
  return {static_cast<int32_t>(hit->start + 1), static_cast<int32_t>(hit->end - hit->start)};
}

}  // namespace tarvel
