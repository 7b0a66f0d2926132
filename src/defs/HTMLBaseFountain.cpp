#include "defs/HTMLBaseFountain.h"

namespace tarvel {
namespace {

bool IsQuoted(uint8_t kind) { return kind == hcSingleQuoted || kind == hcDoubleQuoted; }

THTMLBaseFountain MakeHTMLBaseFountain1() {
  THTMLBaseFountain fountain;
  fountain.Brackets[0].ItemColor.Color = clSilver;
  fountain.Brackets[1].ItemColor.Style = fsBold;
  fountain.Brackets[2].ItemColor.Style = fsBold;
  fountain.TagAttribute.Color = clTeal;
  fountain.TagAttributeValue.Color = clPurple;
  fountain.TagElement.Color = clBlue;
  return fountain;
}

}  // namespace

THTMLBaseFountain::THTMLBaseFountain()
    : Brackets{{"<!--", "-->", {}}, {"<!", ">", {}}, {"<?", ">", {}}},
      FileExtList{".htm", ".html"} {}

int32_t THTMLBaseFountain::ColorItemCount() const {
  return ciBracket + static_cast<int32_t>(Brackets.size());
}

const TFountainColor& THTMLBaseFountain::ColorItem(int32_t item) const {
  switch (item) {
    case ciReserve: return Reserve;
    case ciAmpersand: return Ampersand;
    case ciMail: return Mail;
    case ciStr: return Str;
    case ciTagAttribute: return TagAttribute;
    case ciTagAttributeValue: return TagAttributeValue;
    case ciTagColor: return TagColor;
    case ciTagElement: return TagElement;
    case ciUrl: return Url;
    default: return Brackets.at(static_cast<size_t>(item - ciBracket)).ItemColor;
  }
}

const THTMLBaseFountain& HTMLBaseFountain1() {
  static const THTMLBaseFountain fountain = MakeHTMLBaseFountain1();
  return fountain;
}

THTMLBaseFountainParser::THTMLBaseFountainParser(const THTMLBaseFountain& fountain)
    : TFountainParser(fountain.Brackets, fountain.ReserveWordList) {
  THTMLBaseFountainParser::InitHandlers();
}

void THTMLBaseFountainParser::InitHandlers() {
  TFountainParser::InitHandlers();
  const auto handler = [](void (THTMLBaseFountainParser::*scan)()) {
    return static_cast<THandler>(scan);
  };
  handlers_['&'] = handler(&THTMLBaseFountainParser::ScanEntity);
  handlers_['/'] = handler(&THTMLBaseFountainParser::ScanSlash);
  handlers_['<'] = handler(&THTMLBaseFountainParser::ScanTagOpen);
  handlers_['='] = handler(&THTMLBaseFountainParser::ScanEquals);
  handlers_['>'] = handler(&THTMLBaseFountainParser::ScanTagClose);
  continuations_[hcElementName] = handler(&THTMLBaseFountainParser::ScanElementName);
  continuations_[hcAttributeName] = handler(&THTMLBaseFountainParser::ScanAttributeName);
  continuations_[hcAttributeValue] = handler(&THTMLBaseFountainParser::ScanAttributeValue);
  continuations_[hcEntity] = handler(&THTMLBaseFountainParser::ScanEntity);
}

// A token cut by a row's end is one token: its rest keeps the kind its
// beginning got.
bool THTMLBaseFountainParser::ReadToken() {
  if (!TFountainParser::ReadToken()) return false;
  if (Continued()) {
    token_ = state_.PrevToken;
  } else {
    RewriteInTag();
  }
  if (token_ != hcNone) state_.PrevToken = token_;
  // A string goes on with its own scanner; a name or value with the one of
  // the kind it became.
  if (runOn_ && !IsQuoted(state_.RunOnKind)) state_.RunOnKind = token_;
  return true;
}

void THTMLBaseFountainParser::ChooseScanner() {
  if (TryBracket()) return;
  if (state_.InTag && state_.PrevToken == hcEquals) {
    ScanAttributeValue();
    // A tab or ">" right after "=": no value, the byte is read as itself.
    if (pos_ > tokenStart_) return;
  }
  ScanByByte();
}

void THTMLBaseFountainParser::RewriteInTag() {
  if (!state_.InTag || token_ == hcNone) return;
  switch (state_.PrevToken) {
    case hcSingleQuoted:
    case hcDoubleQuoted:
    case hcElementName:
    case hcAttributeValue:
      if (token_ != hcTagClose) token_ = hcAttributeName;
      break;
    case hcTagOpen:
      if (token_ == hcWord) token_ = hcElementName;
      break;
    case hcAttributeName:
      if (token_ != hcEquals) token_ = hcAttributeName;
      break;
    case hcEquals:
      if (IsQuoted(token_)) token_ = hcAttributeValue;
      break;
    default: break;
  }
}

THTMLColorItem THTMLBaseFountainParser::TokenColor() const {
  if (IsReserveWord()) return ciReserve;
  switch (token_) {
    case hcBracket: return static_cast<THTMLColorItem>(ciBracket + TokenBracket());
    case hcReserved: return ciReserve;
    case hcUrl: return ciUrl;
    case hcMail: return ciMail;
    case hcSingleQuoted:
    case hcDoubleQuoted: return ciStr;
    case hcTagOpen:
    case hcTagClose:
    case hcEquals: return ciTagColor;
    case hcElementName: return ciTagElement;
    case hcAttributeName: return ciTagAttribute;
    case hcAttributeValue: return ciTagAttributeValue;
    case hcEntity: return ciAmpersand;
    default: return ciNone;
  }
}

// A name, with the quotation mark of "it's" taken in.
void THTMLBaseFountainParser::ScanWord() {
  SkipClass(kNameChar);
  token_ = hcWord;
  runOn_ = AtRowEnd();
  if (Byte(pos_) == '\'') ++pos_;
}

// "&amp;", "&#160;"; without ";" the reference ends where its name does.
void THTMLBaseFountainParser::ScanEntity() {
  token_ = hcEntity;
  if (!Continued()) ++pos_;
  const size_t name = pos_;
  SkipClass(kEntityChar);
  runOn_ = AtRowEnd();
  if (pos_ > name && Byte(pos_) == ';') ++pos_;
}

// Inside a tag: the name of an end tag, or the "/" of "/>".
void THTMLBaseFountainParser::ScanSlash() {
  if (!state_.InTag) return ScanSymbol();
  if (state_.PrevToken == hcTagOpen) return ScanElementName();
  ++pos_;
  token_ = Byte(pos_) == '>' ? hcTagClose : hcNone;
}

void THTMLBaseFountainParser::ScanElementName() {
  if (!Continued() && Byte(pos_) == '/') ++pos_;
  SkipClass(kNameChar);
  token_ = hcElementName;
  runOn_ = AtRowEnd();
}

void THTMLBaseFountainParser::ScanAttributeName() {
  SkipClass(kNameChar);
  token_ = hcAttributeName;
  runOn_ = AtRowEnd();
}

void THTMLBaseFountainParser::ScanEquals() {
  if (!state_.InTag || state_.PrevToken != hcAttributeName) return ScanSymbol();
  ++pos_;
  token_ = hcEquals;
}

// A quoted value is a string; any other runs up to a blank or ">".
void THTMLBaseFountainParser::ScanAttributeValue() {
  if (!Continued() && Byte(pos_) == '"') return ScanDoubleQuoted();
  if (!Continued() && Byte(pos_) == '\'') return ScanSingleQuoted();
  while (!AtRowEnd() && !IsCharClass(Byte(pos_), kValueEnd)) ++pos_;
  token_ = hcAttributeValue;
  runOn_ = AtRowEnd();
}

void THTMLBaseFountainParser::ScanTagClose() {
  ++pos_;
  token_ = state_.InTag ? hcTagClose : hcSymbol;
  state_.InTag = false;
}

// "<" opens a tag only before "/" or a letter, so that "a < b" stays text.
void THTMLBaseFountainParser::ScanTagOpen() {
  ++pos_;
  const unsigned char next = Byte(pos_);
  if (next == '/' || IsCharClass(next, kLetterChar)) {
    token_ = hcTagOpen;
    state_.InTag = true;
  } else {
    token_ = hcNone;
  }
}

}  // namespace tarvel
