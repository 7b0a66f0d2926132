#include "defs/EditorProp.h"

#include <array>
#include <tuple>

namespace tarvel {
namespace {

// The form of the bytes. Form 1 was an empty placeholder and reads as
// damaged, which gives the defaults.
constexpr char kForm = '\x02';
constexpr size_t kChecksumSize = 4;

// Every property once, in the order of the stored bytes. A new property is
// appended here and the form number raised.
template <class Prop, class Visit>
void VisitFields(Prop& p, Visit&& visit) {
  std::apply(
      [&](auto&... field) { (visit(field), ...); },
      std::tie(p.FontName, p.FontSize, p.LeftbarVisible, p.LeftbarShowNumberMode, p.LeftbarColumn,
               p.LeftbarColor, p.LeftbarBkColor, p.LeftbarEdge, p.RulerVisible, p.RulerGaugeRange,
               p.RetMarkVisible, p.EofMarkVisible, p.MarkColor, p.SelectedColor, p.SelectedBkColor,
               p.AutoIndent, p.TabIndent, p.BackSpaceUnIndent, p.FreeCaret, p.FreeRow, p.KeepCaret,
               p.InTab, p.LockScroll, p.NextLine, p.SelMove, p.SoftTab, p.TabSpaceCount, p.WordWrap,
               p.WrapByte, p.FollowRetMark, p.FollowPunctuation, p.Leading, p.WordBreak,
               p.FollowStr, p.LeadStr, p.PunctuationStr, p.MarginLeft, p.MarginTop));
}

// CRC-32 (the polynomial of zip and PNG), so that a changed byte anywhere
// is noticed.
uint32_t Checksum(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFU;
  for (const char byte : bytes) crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

void PutWord(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

class TWriter {
 public:
  explicit TWriter(std::string& out) : out_(out) {}
  void operator()(const std::string& text) {
    PutWord(out_, static_cast<uint32_t>(text.size()));
    out_ += text;
  }
  void operator()(bool flag) { out_ += flag ? '\x01' : '\x00'; }
  void operator()(TShowNumberMode mode) { out_ += static_cast<char>(mode); }
  void operator()(int32_t number) { PutWord(out_, static_cast<uint32_t>(number)); }
  void operator()(uint32_t number) { PutWord(out_, number); }

 private:
  std::string& out_;
};

// Reads the properties back; any byte out of place raises.
class TReader {
 public:
  explicit TReader(std::string_view in) : in_(in) {}
  void operator()(std::string& text) {
    const uint32_t size = Word();
    text = std::string(Take(size));
  }
  void operator()(bool& flag) { flag = Flag(1) != 0; }
  void operator()(TShowNumberMode& mode) { mode = static_cast<TShowNumberMode>(Flag(1)); }
  void operator()(int32_t& number) { number = static_cast<int32_t>(Word()); }
  void operator()(uint32_t& number) { number = Word(); }
  bool AtEnd() const { return in_.empty(); }

 private:
  std::string_view Take(size_t size) {
    if (in_.size() < size) throw E_TEditorProp_Damaged();
    const std::string_view taken = in_.substr(0, size);
    in_.remove_prefix(size);
    return taken;
  }
  uint8_t Flag(uint8_t highest) {
    const auto value = static_cast<uint8_t>(Take(1)[0]);
    if (value > highest) throw E_TEditorProp_Damaged();
    return value;
  }
  uint32_t Word() {
    const std::string_view bytes = Take(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
  }

  std::string_view in_;
};

}  // namespace

bool SameWrapping(const TEditorProp& a, const TEditorProp& b) {
  return std::tie(a.WordWrap, a.WrapByte, a.FollowRetMark, a.FollowPunctuation, a.Leading,
                  a.WordBreak, a.FollowStr, a.LeadStr, a.PunctuationStr) ==
         std::tie(b.WordWrap, b.WrapByte, b.FollowRetMark, b.FollowPunctuation, b.Leading,
                  b.WordBreak, b.FollowStr, b.LeadStr, b.PunctuationStr);
}

std::string EditorPropBytes(const TEditorProp& prop) {
  std::string bytes(1, kForm);
  VisitFields(prop, TWriter(bytes));
  PutWord(bytes, Checksum(bytes));
  return bytes;
}

TEditorProp ReadEditorProp(std::string_view bytes) {
  if (bytes.size() < 1 + kChecksumSize || bytes[0] != kForm) throw E_TEditorProp_Damaged();
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumSize);
  std::string stored;
  PutWord(stored, Checksum(body));
  if (bytes.substr(body.size()) != stored) throw E_TEditorProp_Damaged();
  TEditorProp prop;
  TReader reader(body.substr(1));
  VisitFields(prop, reader);
  if (!reader.AtEnd()) throw E_TEditorProp_Damaged();
  return prop;
}

}  // namespace tarvel
