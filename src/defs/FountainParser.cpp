#include "defs/FountainParser.h"

#include <algorithm>
#include <utility>

#include "parse/Utf8.h"

namespace tarvel {
namespace {

constexpr bool InRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

constexpr bool IsAlnum(unsigned char c) {
  return InRange(c, '0', '9') || InRange(c, 'A', 'Z') || InRange(c, 'a', 'z');
}

constexpr uint8_t ClassOf(unsigned char c) {
  uint8_t bits = 0;
  if (InRange(c, 1, 8) || InRange(c, 10, 32)) bits |= kBlankChar;
  if (IsAlnum(c) || c == '-' || c == '.' || c == ':' || c == '_') bits |= kNameChar;
  if (InRange(c, '0', '9')) bits |= kDigitChar;
  if (IsAlnum(c) || c == '#') bits |= kEntityChar;
  if (IsAlnum(c) || c == '-' || c == '.' || c == '_') bits |= kMailChar;
  if (InRange(c, 0x21, 0x7E) && c != '"' && c != '\'' && c != '<' && c != '>') bits |= kUrlChar;
  if (InRange(c, 'A', 'Z') || InRange(c, 'a', 'z')) bits |= kLetterChar;
  if (c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '>') bits |= kValueEnd;
  return bits;
}

constexpr std::array<uint8_t, 256> kCharClass = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = ClassOf(static_cast<unsigned char>(c));
  return table;
}();

constexpr bool IsRowEnd(unsigned char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The URL schemes recognised in text, compared without regard to case.
constexpr std::string_view kUrlSchemes[] = {"http://", "https://", "ftp://"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
    return p == ((t >= 'A' && t <= 'Z') ? static_cast<char>(t - 'A' + 'a') : t);
  });
}

// Bits of TFountainRowState::Encode; kEncoded keeps every packed state non-zero.
constexpr int32_t kEncoded = 1 << 30;
constexpr int32_t kInTagBit = 1 << 24;

}  // namespace

bool IsCharClass(unsigned char c, uint8_t charClass) { return (kCharClass[c] & charClass) != 0; }

int32_t TFountainRowState::Encode() const {
  return kEncoded | (InTag ? kInTagBit : 0) | ((Bracket + 1) & 0xFF) << 16 | RunOnKind << 8 |
         PrevToken;
}

TFountainRowState TFountainRowState::Decode(int32_t packed) {
  TFountainRowState state;
  if ((packed & kEncoded) == 0) return state;
  state.InTag = (packed & kInTagBit) != 0;
  state.Bracket = static_cast<int8_t>(((packed >> 16) & 0xFF) - 1);
  state.RunOnKind = static_cast<uint8_t>(packed >> 8);
  state.PrevToken = static_cast<uint8_t>(packed);
  return state;
}

TFountainParser::TFountainParser(const std::vector<TFountainBracket>& brackets,
                                 const std::vector<std::string>& reserveWords)
    : brackets_(brackets), reserveWords_(reserveWords) {
  TFountainParser::InitHandlers();
}

void TFountainParser::InitHandlers() {
  handlers_.fill(&TFountainParser::ScanSymbol);
  continuations_.fill(nullptr);
  for (int c = 'A'; c <= 'Z'; ++c)
    handlers_[c] = handlers_[c + 'a' - 'A'] = &TFountainParser::ScanWord;
  handlers_['_'] = &TFountainParser::ScanWord;
  handlers_['\t'] = &TFountainParser::ScanTab;
  for (int c = '0'; c <= '9'; ++c) handlers_[c] = &TFountainParser::ScanNumber;
  for (int c = 0xC2; c <= 0xF4; ++c) handlers_[c] = &TFountainParser::ScanMultiByte;
  continuations_[hcDoubleQuoted] = &TFountainParser::ScanDoubleQuoted;
  continuations_[hcSingleQuoted] = &TFountainParser::ScanSingleQuoted;
}

void TFountainParser::NewRow(std::string_view row, const TFountainRowState& state) {
  row_ = row;
  pos_ = tokenStart_ = 0;
  token_ = hcNone;
  state_ = state;
  atRowStart_ = true;
}

bool TFountainParser::ReadToken() {
  runOn_ = continued_ = false;
  tokenBracket_ = -1;
  const bool rowStart = std::exchange(atRowStart_, false);
  if (!rowStart || !ScanContinuation()) {
    runOn_ = continued_ = false;
    while (!AtRowEnd() && IsCharClass(Byte(pos_), kBlankChar)) ++pos_;
    if (AtRowEnd()) return false;
    tokenStart_ = pos_;
    ChooseScanner();
  }
  state_.RunOnKind = runOn_ ? token_ : uint8_t{hcNone};
  return true;
}

// A row that begins inside a bracket pair or a token cut by the row before.
bool TFountainParser::ScanContinuation() {
  if (row_.empty()) return false;
  if (state_.Bracket >= static_cast<int32_t>(brackets_.size())) state_.Bracket = -1;
  if (state_.Bracket >= 0) {
    continued_ = true;
    ScanBracketRest();
    return true;
  }
  const THandler handler = continuations_[state_.RunOnKind];
  if (handler == nullptr) return false;
  continued_ = true;
  token_ = state_.RunOnKind;
  (this->*handler)();
  // Nothing of the token on this row (an empty line inside a string): it is
  // still open for the next row.
  return pos_ > 0;
}

void TFountainParser::ChooseScanner() {
  if (!TryBracket()) ScanByByte();
}

bool TFountainParser::TryBracket() {
  const std::string_view rest = row_.substr(pos_);
  for (size_t i = 0; i < brackets_.size(); ++i) {
    const std::string& left = brackets_[i].LeftBracket;
    if (left.empty() || !rest.starts_with(left)) continue;
    pos_ += left.size();
    state_.Bracket = static_cast<int8_t>(i);
    ScanBracketRest();
    return true;
  }
  return false;
}

// Up to and including the closing mark, or over the rest of the row with the
// pair still open.
void TFountainParser::ScanBracketRest() {
  token_ = hcBracket;
  tokenBracket_ = state_.Bracket;
  const std::string& right = brackets_[static_cast<size_t>(state_.Bracket)].RightBracket;
  const size_t close = right.empty() ? std::string_view::npos : row_.find(right, pos_);
  if (close == std::string_view::npos) {
    pos_ = row_.size();
  } else {
    pos_ = close + right.size();
    state_.Bracket = -1;
  }
}

void TFountainParser::ScanByByte() {
  if (TryUrl() || TryMail()) return;
  (this->*handlers_[Byte(pos_)])();
}

// Only where a word begins: a failed try then costs no more than the word.
bool TFountainParser::BeginsWord() const {
  return !AtRowEnd() && handlers_[Byte(pos_)] == &TFountainParser::ScanWord;
}

bool TFountainParser::TryUrl() {
  if (!BeginsWord()) return false;
  const std::string_view rest = row_.substr(pos_);
  for (std::string_view scheme : kUrlSchemes) {
    if (!StartsWithNoCase(rest, scheme)) continue;
    pos_ += scheme.size();
    SkipClass(kUrlChar);
    token_ = hcUrl;
    return true;
  }
  return false;
}

// name@host.domain; its name is part of the word read when this fails.
bool TFountainParser::TryMail() {
  if (!BeginsWord()) return false;
  size_t at = pos_;
  while (IsCharClass(Byte(at), kMailChar)) ++at;
  if (Byte(at) != '@' || !IsCharClass(Byte(at + 1), kMailChar)) return false;
  size_t end = at + 1;
  bool dotted = false;
  while (IsCharClass(Byte(end), kMailChar)) {
    if (Byte(end) == '.' && IsCharClass(Byte(end + 1), kMailChar)) dotted = true;
    ++end;
  }
  if (!dotted) return false;
  while (Byte(end - 1) == '.') --end;  // the full stop after an address
  pos_ = end;
  token_ = hcMail;
  return true;
}

void TFountainParser::SkipClass(uint8_t charClass) {
  while (!AtRowEnd() && IsCharClass(Byte(pos_), charClass)) ++pos_;
}

void TFountainParser::ScanSymbol() {
  ++pos_;
  token_ = hcSymbol;
}

// A tab is a token of its own, for the editor's tab marks; it sets no kind.
void TFountainParser::ScanTab() {
  ++pos_;
  token_ = hcNone;
}

void TFountainParser::ScanNumber() {
  SkipClass(kDigitChar);
  token_ = hcNumber;
}

// A run of well-formed sequences; a stray lead or trail byte is a symbol.
void TFountainParser::ScanMultiByte() {
  size_t length = Utf8SequenceLength(row_, pos_);
  if (length == 1) return ScanSymbol();
  while (length > 1) {
    pos_ += length;
    length = AtRowEnd() ? 1 : Utf8SequenceLength(row_, pos_);
  }
  token_ = hcMultiByte;
}

void TFountainParser::ScanDoubleQuoted() { ScanQuoted('"', hcDoubleQuoted); }

void TFountainParser::ScanSingleQuoted() { ScanQuoted('\'', hcSingleQuoted); }

// From the opening mark (when the string begins on this row) up to and
// including the closing one, or up to the row's end with the string open.
void TFountainParser::ScanQuoted(char quote, uint8_t kind) {
  token_ = kind;
  if (!Continued() && pos_ == tokenStart_ && Byte(pos_) == static_cast<unsigned char>(quote))
    ++pos_;
  while (!AtRowEnd() && !IsRowEnd(Byte(pos_))) {
    if (row_[pos_++] == quote) return;
  }
  runOn_ = true;
}

bool TFountainParser::IsReserveWord() const {
  if (reserveWords_.empty() || token_ != hcWord) return false;
  const std::string_view word = row_.substr(tokenStart_, TokenLength());
  return std::find(reserveWords_.begin(), reserveWords_.end(), word) != reserveWords_.end();
}

}  // namespace tarvel
