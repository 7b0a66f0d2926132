// Character codes on any bytes: detection and decoding, the load and save of
// a file in its own code, and encoding into every code. A save or encoding
// that succeeds keeps every character: its bytes decode to the text again.
// Whether the bytes would come back, which loading and decoding find out
// mostly without encoding, is what encoding them back says. Bytes that the
// detection finds well-formed UTF-8 read as they are.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzSupport.h"
#include "files/CharCode.h"
#include "files/HFile.h"
#include "parse/TextUtils.h"
#include "StandInEditor.h"

namespace tarvel {
namespace {

constexpr std::array<TCharCode, 5> kCodes = {ccJIS, ccEUC, ccSJIS, ccUTF8, ccLatin1};

// The Japanese codes write these into JIS X 0208 cells that read back as the
// second of each pair (files/CharCode.h).
constexpr std::pair<std::string_view, std::string_view> kSjisCells[] = {
    {"〜", "～"}, {"—", "―"}, {"‖", "∥"}, {"−", "－"}, {"¢", "￠"}, {"£", "￡"}, {"¬", "￢"},
};

// The text that decoding what `code` wrote of `text` must give.
std::string ReadBack(std::string text, TCharCode code) {
  if (code != ccSJIS && code != ccEUC && code != ccJIS) return text;
  for (const auto& [written, read] : kSjisCells) {
    for (size_t at = text.find(written); at != std::string::npos;
         at = text.find(written, at + read.size()))
      text.replace(at, written.size(), read);
  }
  return text;
}

// U+FF61 to U+FF9F, which ISO-2022-JP writes full-width.
bool HasHalfWidthKatakana(std::string_view text) {
  for (size_t at = text.find('\xEF'); at != std::string_view::npos && at + 2 < text.size();
       at = text.find('\xEF', at + 1)) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if ((second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F)) return true;
  }
  return false;
}

void CheckEncoding(const std::string& text, TCharCode code) {
  std::string bytes;
  try {
    bytes = EncodeText(text, code);
  } catch (const ETextEncodeError&) {
    return;
  }
  const std::string back = DecodeText(bytes, code);
  if (code == ccJIS && HasHalfWidthKatakana(text))
    Require(EncodeText(back, code) == bytes, "widened katakana encode as they did");
  else
    Require(back == ReadBack(text, code), "an encoding that succeeds keeps every character");
}

// Loads the bytes as a page and saves its text unchanged.
void CheckLoadAndSave(std::string_view bytes) {
  const std::string& path = WriteScratchFile(bytes);
  THTextFile file(path);
  try {
    file.Load();
  } catch (const E_THFile&) {
    return;
  } catch (const E_TextEncode&) {
    return;
  }
  const std::string text = file.GetText();
  const bool roundTrip = file.RoundTrip();
  file.OpenEditor([] { return std::make_unique<StandInTextEditor>(); }).SetModified(true);
  try {
    file.Save();
  } catch (const E_THFile_SaveFailed&) {
    Require(!roundTrip, "a round-trip text saves");
    return;
  }
  std::string saved;
  Require(LoadFileText(path, saved), "the saved file can be read");
  Require(roundTrip == (saved == bytes), "a text is round-trip when it saves to the same bytes");
  std::string_view body = saved;
  if (file.CharCode() == ccUTF8 && body.starts_with(kUtf8ByteOrderMark))
    body.remove_prefix(kUtf8ByteOrderMark.size());
  Require(DecodeText(ConvertLineBreak(body, lbCRLF), file.CharCode()) ==
              ReadBack(text, file.CharCode()),
          "a save that succeeds keeps every character");
}

}  // namespace
}  // namespace tarvel

// The first byte chooses the code the rest is decoded in before the text is
// encoded into every code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvel;
  if (size == 0) return 0;
  const std::string_view bytes = AsText(data + 1, size - 1);
  CheckLoadAndSave(bytes);
  bool wellFormed = false;
  DetectCharCode(bytes, &wellFormed);
  if (wellFormed && bytes.find('\0') == std::string_view::npos)
    Require(DecodeText(bytes, ccUTF8) == bytes, "bytes found well-formed UTF-8 read as they are");
  const TCharCode readIn = kCodes[data[0] % kCodes.size()];
  bool encodesBack = false;
  const std::string text = DecodeText(bytes, readIn, &encodesBack);
  bool encodedBack = false;
  try {
    encodedBack = EncodeText(text, readIn, JisReturnOf(bytes)) == bytes;
  } catch (const ETextEncodeError&) {
  }
  Require(encodesBack == encodedBack, "decoding tells what encoding back says");
  for (const TCharCode code : kCodes) CheckEncoding(text, code);
  return 0;
}
