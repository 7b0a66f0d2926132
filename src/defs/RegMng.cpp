#include "defs/RegMng.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

namespace tarvel {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr size_t kBytesPerLine = 32;  // 64 digits

// The high bit marks a system colour, so the result is negative as a TColor: number 8 gives
// 0x80000008. The bits are joined unsigned and converted last.
constexpr TColor SystemColor(int32_t number) {
  return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(number));
}

struct TColorName {
  const char* Name;
  TColor Color;
};

// The names a colour is written with; any other colour is written as a
// number.
constexpr TColorName kColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", SystemColor(0)},
    {"clBackground", SystemColor(1)},
    {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)},
    {"clMenu", SystemColor(4)},
    {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)},
    {"clMenuText", SystemColor(7)},
    {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)},
    {"clActiveBorder", SystemColor(10)},
    {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)},
    {"clHighlight", SystemColor(13)},
    {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)},
    {"clBtnShadow", SystemColor(16)},
    {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)},
    {"clInactiveCaptionText", SystemColor(19)},
    {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)},
    {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)},
    {"clInfoBk", SystemColor(24)},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
};

// An optional "-" and decimal digits filling the text, in the 32-bit range.
bool ReadDecimal(std::string_view text, int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "2147483648" fails by the error code; "12x" parses without an error, and only the stop
  // position gives it away.
  return error == std::errc() && stop == end;
}

// Parses into a local, because from_chars has already stored 12 when "12x" is refused; the caller
// then gets `fallback` and not the partial number.
int32_t DecimalOr(std::string_view text, int32_t fallback) {
  int32_t value = 0;
  return ReadDecimal(text, value) ? value : fallback;
}

// Lower-case digits are read too, although the writers here use upper case. Callers must test for
// -1 before they combine digits.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string ColorToString(TColor color) {
  // Only an exact match gets a name: 0x0000FF is written as clRed, 0x0000FE as "$000000FE".
  for (const TColorName& entry : kColorNames)
    if (entry.Color == color) return entry.Name;
  std::string text = "$";
  const auto bits = static_cast<uint32_t>(color);
  for (int shift = 28; shift >= 0; shift -= 4) text += kHexDigits[(bits >> shift) & 15];
  return text;
}

// A colour name in any case, "$" and one to eight hexadecimal digits, or a
// decimal number.
bool StringToColor(std::string_view text, TColor& color) {
  for (const TColorName& entry : kColorNames) {
    if (SameText(text, entry.Name)) {
      color = entry.Color;
      return true;
    }
  }
  // The size limit keeps the digits within 32 bits. A lone "$", or one with nine digits, falls
  // through to ReadDecimal, which refuses the "$".
  if (text.size() >= 2 && text.size() <= 9 && text.front() == '$') {
    uint32_t bits = 0;
    for (const char c : text.substr(1)) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return false;
      bits = bits << 4 | static_cast<uint32_t>(digit);
    }
    color = static_cast<TColor>(bits);
    return true;
  }
  // System colours are negative in this form: "-2147483640" is 0x80000008, clWindowText.
  return ReadDecimal(text, color);
}

// A boolean item's default as the number it stands for.
std::string_view BoolDefault(std::string_view defaultValue) {
  return DefaultValueAsBool(defaultValue) ? "1" : "0";
}

std::string Numbered(std::string_view prefix, int32_t number) {
  return std::string(prefix) + std::to_string(number);
}

// The count stored under `countIdent`, 0 when it is not a number. A count
// beyond the number of lines in the file can only come from a damaged file,
// and is taken as that number: no numbered ident past it can belong to the
// set, so a few bytes of file never make a loop of billions.
int32_t LineSetCount(const TIniFile& ini, std::string_view section, std::string_view countIdent) {
  // A negative count passes through unchanged and makes the loops over the lines run zero times.
  return std::min(DecimalOr(ini.ReadString(section, countIdent, "0"), 0), ini.LineCount());
}

// The numbered lines of a string list or a stream.
std::vector<std::string> ReadLineSet(const TIniFile& ini, std::string_view section,
                                     std::string_view countIdent, std::string_view linePrefix) {
  std::vector<std::string> lines;
  const int32_t count = LineSetCount(ini, section, countIdent);
  // A missing line is read as an empty string, so the lines after it keep their positions.
  for (int32_t n = 0; n < count; ++n)
    lines.push_back(ini.ReadString(section, Numbered(linePrefix, n), ""));
  return lines;
}

void WriteLineSet(TIniFile& ini, std::string_view section, std::string_view countIdent,
                  std::string_view linePrefix, const std::vector<std::string>& lines) {
  // The old count has to be read before the new one is written over it, or the leftover lines
  // could no longer be found.
  const int32_t oldCount = LineSetCount(ini, section, countIdent);
  const auto newCount = static_cast<int32_t>(lines.size());
  if (newCount < oldCount) {
    for (int32_t n = oldCount - 1; n >= newCount; --n)
      ini.DeleteKey(section, Numbered(linePrefix, n));
    if (lines.empty()) ini.DeleteKey(section, countIdent);
  }
  if (lines.empty()) return;
  ini.WriteString(section, countIdent, std::to_string(newCount));
  for (int32_t n = 0; n < newCount; ++n)
    ini.WriteString(section, Numbered(linePrefix, n), lines[static_cast<size_t>(n)]);
}

// 70 bytes give lines of 64, 64 and 12 digits. No bytes give no lines, which makes WriteLineSet
// remove the stored set.
std::vector<std::string> HexLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
    std::string line;
    for (const char byte : bytes.substr(start, kBytesPerLine)) {
      // Where char is signed, a byte such as 0xE3 would be negative and index outside kHexDigits.
      const auto b = static_cast<unsigned char>(byte);
      line += kHexDigits[b >> 4];
      line += kHexDigits[b & 15];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void AppendHexBytes(std::string_view line, std::string& bytes) {
  for (size_t i = 0; i + 1 < line.size(); i += 2) {
    const int high = HexDigitValue(line[i]), low = HexDigitValue(line[i + 1]);
    // One bad digit spoils its whole pair, but the pair still yields a byte, so the bytes after it
    // keep their offsets.
    bytes += static_cast<char>(high < 0 || low < 0 ? 0 : high * 16 + low);
  }
}

}  // namespace

// The pointer leads into the item vector and is good only until an item is added.
const TRegItem* TRegItems::Find(std::string_view name) const {
  for (const TRegItem& item : items_)
    if (SameText(item.Name, name)) return &item;
  return nullptr;
}

TRegFiler& TRegManager::Filer(std::string_view name) {
  const TRegItem* item = RegItems.Find(name);
  if (item == nullptr) {
    // Dropping the previous item keeps the operation chained to this call from reading or
    // overwriting the wrong setting.
    filer_.current_.reset();
    ShowError("[' " + std::string(name) + " '] is invalid.");
  } else {
    // A copy, so the filer does not depend on the collection's storage; later changes to the item
    // show only after it is selected again.
    filer_.current_ = *item;
  }
  return filer_;
}

void TRegManager::ShowError(const std::string& message) const {
  // Calling an empty std::function would throw, so the handler is tested first.
  if (OnError) OnError(message);
}

void TRegManager::KeepInMemory(std::string_view text, int readError) {
  kept_ = std::make_shared<TIniFile>(IniFileName, text, readError);
}

std::shared_ptr<TIniFile> TRegManager::Storage() { return filer_.OpenStorage(); }

void TRegManager::Written(TIniFile& ini, std::string_view name) {
  if (!name.empty() && std::find(unstored_.begin(), unstored_.end(), name) == unstored_.end())
    unstored_.emplace_back(name);
  if (!HoldWrites || &ini != kept_.get()) UpdateFile(ini);
}

void TRegManager::UpdateFile() {
  if (kept_) UpdateFile(*kept_);
}

void TRegManager::UpdateFile(TIniFile& ini) {
  ini.UpdateFile();
  unstored_.clear();
}

std::shared_ptr<TIniFile> TRegFiler::OpenStorage() const {
  if (manager_.RegType == rtReg) {
    manager_.ShowError("can not create Registry object.");
    return nullptr;
  }
  if (manager_.IniFileName.empty()) {
    manager_.ShowError("can not create Inifile object.");
    return nullptr;
  }
  if (manager_.kept_) return manager_.kept_;
  return std::make_shared<TIniFile>(manager_.IniFileName);
}

std::string TRegFiler::ReadRaw(std::string_view section, std::string_view ident,
                               std::string_view defaultValue) const {
  const std::shared_ptr<TIniFile> ini = OpenStorage();
  return ini ? ini->ReadString(section, ident, defaultValue) : std::string(defaultValue);
}

void TRegFiler::WriteRaw(std::string_view section, std::string_view ident,
                         std::string_view value) const {
  if (const std::shared_ptr<TIniFile> ini = OpenStorage()) {
    ini->WriteString(section, ident, value);
    manager_.Written(*ini, {});
  }
}

void TRegFiler::WriteCurrent(std::string_view value) const {
  if (!current_) return;
  if (const std::shared_ptr<TIniFile> ini = OpenStorage()) {
    ini->WriteString(current_->Section, current_->Ident, value);
    manager_.Written(*ini, current_->Name);
  }
}

bool DefaultValueAsBool(std::string_view defaultValue) {
  return SameText(defaultValue, "1") || SameText(defaultValue, "TRUE") ||
         SameText(defaultValue, "YES");
}

bool TRegFiler::ReadBool() const {
  if (!current_) return false;
  return DecimalOr(ReadRaw(current_->Section, current_->Ident, BoolDefault(current_->DefaultValue)),
                   0) != 0;
}

void TRegFiler::WriteBool(bool value) const { WriteCurrent(value ? "1" : "0"); }

int32_t TRegFiler::ReadInteger() const {
  if (!current_) return 0;
  // The default stands in for a missing ident only: with default "5", a stored "abc" gives 0, not
  // 5.
  return DecimalOr(ReadRaw(current_->Section, current_->Ident, current_->DefaultValue), 0);
}

void TRegFiler::WriteInteger(int32_t value) const { WriteCurrent(std::to_string(value)); }

std::string TRegFiler::ReadString() const {
  if (!current_) return {};
  return ReadRaw(current_->Section, current_->Ident, current_->DefaultValue);
}

void TRegFiler::WriteString(std::string_view value) const { WriteCurrent(value); }

void TRegFiler::ReadFont(TFont& font) const {
  if (!current_) return;
  const std::shared_ptr<TIniFile> ini = OpenStorage();
  if (!ini) return;
  const std::string& section = current_->Section;
  const std::string& stem = current_->Ident;
  font.Name = ini->ReadString(section, stem + "_FontName", font.Name);
  font.Size =
      DecimalOr(ini->ReadString(section, stem + "_FontSize", std::to_string(font.Size)), font.Size);
  StringToColor(ini->ReadString(section, stem + "_FontColor", ColorToString(font.Color)),
                font.Color);
  const std::string style =
      ini->ReadString(section, stem + "_FontStyle", std::to_string(font.Style));
  font.Style =
      static_cast<uint8_t>(DecimalOr(style, 0) & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  const std::string charset =
      ini->ReadString(section, stem + "_FontCharset", std::to_string(font.Charset));
  font.Charset = static_cast<uint8_t>(DecimalOr(charset, 0));
}

void TRegFiler::WriteFont(const TFont& font) const {
  if (!current_) return;
  const std::shared_ptr<TIniFile> ini = OpenStorage();
  if (!ini) return;
  const std::string& section = current_->Section;
  const std::string& stem = current_->Ident;
  ini->WriteString(section, stem + "_FontName", font.Name);
  ini->WriteString(section, stem + "_FontSize", std::to_string(font.Size));
  ini->WriteString(section, stem + "_FontColor", ColorToString(font.Color));
  ini->WriteString(section, stem + "_FontStyle", std::to_string(font.Style));
  ini->WriteString(section, stem + "_FontCharset", std::to_string(font.Charset));
  manager_.Written(*ini, current_->Name);
}

void TRegFiler::ReadStrings(std::vector<std::string>& list) const {
  list.clear();
  if (!current_) return;
  if (const std::shared_ptr<TIniFile> ini = OpenStorage())
    list = ReadLineSet(*ini, current_->Section, current_->Ident + "_ItemCount",
                       current_->Ident + "_Item");
}

void TRegFiler::WriteStrings(const std::vector<std::string>& list) const {
  if (!current_) return;
  if (const std::shared_ptr<TIniFile> ini = OpenStorage()) {
    WriteLineSet(*ini, current_->Section, current_->Ident + "_ItemCount", current_->Ident + "_Item",
                 list);
    manager_.Written(*ini, current_->Name);
  }
}

void TRegFiler::ReadStream(std::string& stream) const {
  if (!current_) return;
  if (const std::shared_ptr<TIniFile> ini = OpenStorage())
    ReadHexStream(*ini, current_->Section, current_->Ident, stream);
}

void TRegFiler::WriteStream(std::string_view bytes) const {
  if (!current_) return;
  if (const std::shared_ptr<TIniFile> ini = OpenStorage()) {
    WriteHexStream(*ini, current_->Section, current_->Ident, bytes);
    manager_.Written(*ini, current_->Name);
  }
}

// For 40 bytes under the stem "X", "X_c" is 2, "X_d0" has 64 digits and "X_d1" has 16.
void WriteHexStream(TIniFile& ini, std::string_view section, std::string_view stem,
                    std::string_view bytes) {
  const std::string prefix(stem);
  WriteLineSet(ini, section, prefix + "_c", prefix + "_d", HexLines(bytes));
}

void ReadHexStream(const TIniFile& ini, std::string_view section, std::string_view stem,
                   std::string& bytes) {
  const std::string prefix(stem);
  // The suffixes must match those of WriteHexStream. Bytes already in the string stay in front, so
  // a caller wanting only the stored ones passes an empty string.
  for (const std::string& line : ReadLineSet(ini, section, prefix + "_c", prefix + "_d"))
    AppendHexBytes(line, bytes);
}

}  // namespace tarvel
