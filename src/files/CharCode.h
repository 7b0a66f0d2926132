// Character codes and line breaks of text files on disk: which Japanese code
// a file is in, which line break it uses, and the conversion between its
// bytes and the editing form (UTF-8 with CR LF line breaks) that the rest of
// the program works on.
//
// The Unicode mapping is glibc's iconv for Shift_JIS as Windows-31J
// ("CP932"). EUC-JP and ISO-2022-JP are mapped to and from Shift_JIS by the
// arithmetic of their JIS X 0208 codes, so that every CP932 character of the
// 94 x 94 rows (①, Ⅱ, ㈱, № ...) exists in all three codes; EUC-JP's JIS X
// 0212 codes are read through iconv's "EUC-JP" where CP932 holds their
// character. Shift_JIS and EUC-JP are read character by character from what
// was made of each one the first time it turned up in the process.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tarvel {

enum TCharCode : uint8_t {
  ccNone = 0,       // nothing decided: 7-bit text, read and written as UTF-8
  ccBinary = 1,     // not a text
  ccJIS = 2,        // ISO-2022-JP, announced by ESC $ B
  ccJISOld = 3,     // ISO-2022-JP, announced by ESC $ @
  ccEUC = 4,        // EUC-JP
  ccSJIS = 5,       // Shift_JIS
  ccAmbiguous = 6,  // EUC-JP or Shift_JIS, undecided
  ccUTF8 = 7,       // UTF-8, with or without a byte-order mark
  ccLatin1 = 8,     // ISO-8859-1: each byte is the character of its value
};

// The escape sequence that ends an ISO-2022-JP double-byte run: ESC ( B
// (ASCII) or ESC ( J (JIS X 0201 Roman, where browsers read 0x5C and 0x7E
// as ¥ and ‾).
enum TJisReturn : uint8_t {
  jrAscii = 0,
  jrRoman = 1,
};

enum TLineBreakKind : uint8_t {
  lbNone = 0,
  lbCRLF = 1,
  lbCR = 2,
  lbLF = 3,
};

// A ccUTF8 file may begin with it; it is never part of the editing form.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A character of the editing form that the target code cannot hold, or a
// byte there that is no UTF-8 character. The message names it and its line.
class ETextEncodeError : public std::runtime_error {
 public:
  ETextEncodeError(std::string message, std::string character, int32_t line)
      : std::runtime_error(std::move(message)), Character(std::move(character)), Line(line) {}
  const std::string Character;  // its bytes in the editing form
  const int32_t Line;           // 1-based
};

// The code of a file's bytes. After a binary pre-scan of the first 512
// bytes, the code that the page declares decides when its bytes are valid
// in it (a byte-order mark decides for UTF-8 first, as in a browser).
// Otherwise a scan takes the first decisive byte or escape sequence; unless
// that was an ISO-2022-JP escape, a text that starts with the byte-order mark
// or is valid UTF-8 holding a multi-byte character is ccUTF8, and a 7-bit
// text with stray bytes of 0x80 or more is ccLatin1.
// `wellFormedUtf8`, when given, is set to whether every byte belongs to
// well-formed UTF-8, as far as the detection looked: false where it did not
// look (a declared code other than UTF-8, an ISO-2022-JP escape, a binary
// start). `byteRules`, when given, is set to the code the bytes alone give,
// the declaration left aside.
TCharCode DetectCharCode(std::string_view bytes, bool* wellFormedUtf8 = nullptr,
                         TCharCode* byteRules = nullptr);
// The code's name as a page declares it ("Shift_JIS", "EUC-JP" ...); 7-bit
// text is "ASCII".
std::string_view CharCodeName(TCharCode code);

// The code that the XML declaration's encoding or a meta element's charset
// names (Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8, or ISO-8859-1 for its
// Western labels) before the body starts; ccNone when there is none of them.
TCharCode DeclaredCharCode(std::string_view bytes);

// How the ISO-2022-JP `bytes` end their double-byte runs: jrRoman when the
// first return sequence is ESC ( J, jrAscii otherwise.
TJisReturn JisReturnOf(std::string_view bytes);

// The kind of the first line break: CR LF, a CR not followed by LF, or LF.
TLineBreakKind DetectLineBreak(std::string_view bytes);
// Whether every line break (CR LF, lone CR, lone LF) is of `kind`; with
// lbNone, whether there is none.
bool HasOnlyLineBreaks(std::string_view bytes, TLineBreakKind kind);
// Every CR LF, lone CR and lone LF becomes one line break of `target`, so
// that a text with mixed line breaks neither gains nor loses one. With
// `target` lbNone the bytes are returned unchanged.
std::string ConvertLineBreak(std::string_view bytes, TLineBreakKind target);

// The bytes of a text in `code` as UTF-8. Bytes that are invalid in the code
// become U+FFFD, and so do a character or an escape sequence cut off by the
// end and every byte 0x00 (the page's parser ends its text at one); line
// breaks are kept as they are; a byte-order mark is not removed (the caller
// strips it). ccNone, ccBinary, ccAmbiguous and ccUTF8 all read UTF-8. When
// `encodesBack` is given, it is set to whether EncodeText(result, code,
// JisReturnOf(bytes)) gives back exactly `bytes` (false where it raises),
// mostly without encoding.
std::string DecodeText(std::string_view bytes, TCharCode code, bool* encodesBack = nullptr);
// As above; valid UTF-8 moves out of `bytes` whole instead of being copied.
// `wellFormedUtf8` tells that the caller has found the bytes well-formed
// UTF-8 (as DetectCharCode does), which spares a second pass over them.
std::string DecodeText(std::string&& bytes, TCharCode code, bool* encodesBack = nullptr,
                       bool wellFormedUtf8 = false);
// The editing form's text in `code`. ISO-2022-JP announces each double-byte
// run with ESC $ B and ends it with the sequence of `jisReturn` before a CR,
// an LF, any 7-bit byte and the end of the text; half-width katakana are written full-width
// there, and an ESC is held only where DecodeText keeps it as text: before
// two 7-bit bytes, the first neither "$" nor "(". No Japanese code holds ¥
// and ‾ (they would come back as "\" and "~"); Shift_JIS writes 〜 — ‖ − ¢ £ ¬,
// other tables' characters for some JIS X 0208 cells, into those cells, which
// read back as ～ ― ∥ － ￠ ￡ ￢; EUC-JP and ISO-2022-JP write those CP932
// cells, and IBM's extensions in their NEC or JIS X 0208 cells, by the
// arithmetic of rows 1 to 94, which holds neither the user-defined area nor
// JIS X 0212. ccLatin1 writes U+0000 to U+00FF as single bytes. ccNone,
// ccBinary, ccAmbiguous and ccUTF8 write UTF-8. Raises ETextEncodeError for
// the first character the code cannot hold.
std::string EncodeText(std::string_view text, TCharCode code, TJisReturn jisReturn = jrAscii);

// A character that a save in a code writes as another one: ISO-2022-JP
// has no half-width katakana and writes them full-width.
struct TChangedOnSave {
  std::string Character;  // as in the text, with a sound mark merged into it
  std::string Written;    // as the save writes it
  int32_t Line = 0;       // 1-based
  size_t Count = 0;       // of all such characters in the text
};
// The first such character of `text` for a save in `code`; none when the
// save writes every character as it is or refuses it.
std::optional<TChangedOnSave> FirstChangedOnSave(std::string_view text, TCharCode code);
// `text` with each such character as the save writes it.
std::string ChangedAsSaved(std::string_view text, TCharCode code);

// How many U+FFFD `text` holds.
size_t CountReplacements(std::string_view text);
// Raises ETextEncodeError naming the first U+FFFD of `text` and its line: in
// a text whose unreadable bytes were read as U+FFFD, a save would write the
// character in their place and lose them.
void RefuseReplacements(std::string_view text);

}  // namespace tarvel
