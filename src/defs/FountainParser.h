// The row tokenizer behind the source editor's colouring: it cuts one row of
// text into tokens, each with a kind, starting in the state the row before
// ended in, so that an editor can rescan a changed row alone and stop as soon
// as a row ends in the state it ended in before.
//
// TFountainParser does what every colouring scheme shares: blanks between
// tokens, a handler per first byte, bracket pairs (text between two marks,
// also across rows), numbers, double-quoted strings, runs of multi-byte
// characters, URLs and mail addresses, and one-byte symbols. A scheme's
// tokenizer derives from it, installs its own handlers and chooses the
// scanner of each token. The text is UTF-8; no trail byte of a multi-byte
// sequence is ASCII, so no scanner ever takes one for a mark.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "defs/RegMng.h"

namespace tarvel {

// The kinds of tokens, bytes; the HTML tokenizer adds its own from 50 on.
enum THTMLTokenKind : uint8_t {
  hcNone = 0,        // a token that sets no kind
  hcSymbol = 1,      // one byte with no other meaning
  hcBracket = 6,     // text inside a bracket pair
  hcReserved = 8,    // a word of the reserved-word list
  hcWord = 11,       // a run of name characters (before context rewriting)
  hcNumber = 12,     // a run of digits
  hcMultiByte = 14,  // a run of UTF-8 multi-byte characters
  hcUrl = 21,
  hcMail = 22,
  hcSingleQuoted = 24,
  hcDoubleQuoted = 25,
  hcTagOpen = 50,      // the "<" that opens a tag
  hcTagClose = 51,     // the ">" that closes a tag, or a "/" directly before it
  hcElementName = 52,  // with its "/" in an end tag
  hcAttributeName = 53,
  hcEquals = 54,          // the "=" after an attribute name
  hcAttributeValue = 55,  // after "="
  hcEntity = 56,          // a character or entity reference
};

inline constexpr TColor clNone = 0x1FFFFFFF;  // the editor's normal colour
inline constexpr TColor clSilver = 0xC0C0C0;  // colours are 0x00BBGGRR
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clBlue = 0xFF0000;

struct TFountainColor {
  TColor Color = clNone;
  TColor BkColor = clNone;
  uint8_t Style = 0;  // the TFontStyle flags, summed
  bool operator==(const TFountainColor&) const = default;
};

struct TFountainBracket {
  std::string LeftBracket;
  std::string RightBracket;
  TFountainColor ItemColor;
};

// What a row hands on to the next one.
struct TFountainRowState {
  bool InTag = false;          // between a tag's "<" and its ">"
  uint8_t PrevToken = hcNone;  // the kind of the last token that had one
  uint8_t RunOnKind = hcNone;  // a token cut by the row's end goes on with this scanner
  int8_t Bracket = -1;         // the bracket pair whose closing mark is still to come
  bool operator==(const TFountainRowState&) const = default;

  // As one number, never 0, for an editor that keeps a number per row;
  // Decode(0) is the state before the first row.
  int32_t Encode() const;
  static TFountainRowState Decode(int32_t packed);
};

class TFountainParser {
 public:
  TFountainParser(const std::vector<TFountainBracket>& brackets,
                  const std::vector<std::string>& reserveWords);
  virtual ~TFountainParser() = default;
  TFountainParser(const TFountainParser&) = delete;
  TFountainParser& operator=(const TFountainParser&) = delete;

  // Starts on `row` (with or without its line break), which must outlive the
  // scanning, in the state the row before it ended in.
  void NewRow(std::string_view row, const TFountainRowState& state);
  // Moves to the next token of the row; false at the row's end.
  virtual bool ReadToken();

  size_t TokenStart() const { return tokenStart_; }
  size_t TokenLength() const { return pos_ - tokenStart_; }
  uint8_t Token() const { return token_; }
  // The bracket pair of an hcBracket token, an index into the brackets.
  int32_t TokenBracket() const { return tokenBracket_; }
  // Whether the current token is a word of the reserved-word list.
  bool IsReserveWord() const;
  // The state after the tokens read so far; after the last, the row's end state.
  const TFountainRowState& RowState() const { return state_; }

 protected:
  using THandler = void (TFountainParser::*)();

  // Fills the handler tables; a tokenizer that adds handlers calls this
  // first and then installs its own.
  virtual void InitHandlers();
  virtual void ChooseScanner();
  virtual void ScanWord() = 0;
  // Begins a bracket pair's text when one begins here.
  bool TryBracket();
  // A URL or mail address when one begins here, else the byte's handler.
  void ScanByByte();

  void ScanSymbol();
  void ScanTab();
  void ScanNumber();
  void ScanMultiByte();
  void ScanDoubleQuoted();
  void ScanSingleQuoted();

  unsigned char Byte(size_t at) const { return at < row_.size() ? row_[at] : 0; }
  bool AtRowEnd() const { return pos_ >= row_.size(); }
  // Whether the current token is the rest of one begun on an earlier row.
  bool Continued() const { return continued_; }
  // Moves over the bytes of `charClass` (a kCharClass bit).
  void SkipClass(uint8_t charClass);

  std::string_view row_;
  size_t pos_ = 0;
  size_t tokenStart_ = 0;
  uint8_t token_ = hcNone;
  // Set by a scanner that stops at the row's end with its token unfinished.
  bool runOn_ = false;
  TFountainRowState state_;
  std::array<THandler, 256> handlers_{};
  // By token kind: the scanner that goes on with a token cut by a row's end.
  std::array<THandler, 256> continuations_{};

 private:
  bool ScanContinuation();
  void ScanBracketRest();
  void ScanQuoted(char quote, uint8_t kind);
  bool BeginsWord() const;
  bool TryUrl();
  bool TryMail();

  const std::vector<TFountainBracket>& brackets_;
  const std::vector<std::string>& reserveWords_;
  int32_t tokenBracket_ = -1;
  bool continued_ = false;
  bool atRowStart_ = false;
};

// Byte classes of the tokenizers.
enum TFountainCharClass : uint8_t {
  kBlankChar = 1,  // bytes 1 to 8 and 10 to 32 (a tab is a token)
  kNameChar = 2,   // - . 0-9 : A-Z _ a-z
  kDigitChar = 4,
  kEntityChar = 8,  // # 0-9 A-Z a-z
  kMailChar = 16,   // - . 0-9 A-Z _ a-z
  kUrlChar = 32,    // printable ASCII but blanks, quotation marks, "<" and ">"
  kValueEnd = 64,   // NUL, TAB, LF, CR, space, ">": the end of an unquoted value
  kLetterChar = 128,
};
bool IsCharClass(unsigned char c, uint8_t charClass);

}  // namespace tarvel
