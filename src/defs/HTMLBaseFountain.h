// The source editor's HTML colouring: the scheme THTMLBaseFountain (its
// colours, bracket pairs and file extensions) and its row tokenizer
// THTMLBaseFountainParser, which tells tags, element names, attribute names
// and values and entities apart, carrying what it knows of an open tag from
// row to row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defs/FountainParser.h"

namespace tarvel {

// The colour items of a scheme, in the order of ColorItem; bracket pair i is
// ciBracket + i.
enum THTMLColorItem : int32_t {
  ciNone = -1,  // the editor's normal text colour
  ciReserve = 0,
  ciAmpersand,
  ciMail,
  ciStr,
  ciTagAttribute,
  ciTagAttributeValue,
  ciTagColor,
  ciTagElement,
  ciUrl,
  ciBracket,
};

struct THTMLBaseFountain {
  // "<!--" to "-->", "<!" to ">", "<?" to ">" in their default colours, and
  // the extensions ".htm" and ".html".
  THTMLBaseFountain();

  // Every item of ColorItem: the nine named colours and one per bracket pair.
  int32_t ColorItemCount() const;
  const TFountainColor& ColorItem(int32_t item) const;

  std::vector<TFountainBracket> Brackets;
  TFountainColor Reserve;
  std::vector<std::string> ReserveWordList;
  std::vector<std::string> FileExtList;
  TFountainColor Ampersand;
  TFountainColor Mail;
  TFountainColor Str;
  TFountainColor TagAttribute;
  TFountainColor TagAttributeValue;
  TFountainColor TagColor;
  TFountainColor TagElement;
  TFountainColor Url;
};

// The main window's scheme: comments silver, declarations and processing
// instructions bold, attribute names teal, their values purple, element
// names blue, everything else in the normal colour.
const THTMLBaseFountain& HTMLBaseFountain1();

class THTMLBaseFountainParser : public TFountainParser {
 public:
  // The scheme must outlive the parser.
  explicit THTMLBaseFountainParser(const THTMLBaseFountain& fountain);

  // The next token, its kind rewritten by the token before it inside a tag.
  bool ReadToken() override;
  // The colour item of the current token.
  THTMLColorItem TokenColor() const;

 protected:
  void InitHandlers() override;
  void ChooseScanner() override;
  void ScanWord() override;

  void ScanEntity();
  void ScanSlash();
  void ScanAttributeName();
  void ScanEquals();
  void ScanAttributeValue();
  void ScanElementName();
  void ScanTagClose();
  void ScanTagOpen();
  void RewriteInTag();
};

}  // namespace tarvel
