// An editor for tests and fuzz targets: it holds the text and the modified
// flag, nothing more.
#pragma once

#include <string>
#include <string_view>

#include "files/TextEditor.h"

namespace tarvel {

class StandInTextEditor : public TTextEditor {
 public:
  void SetText(std::string_view text) override { text_ = text; }
  std::string GetText() const override { return text_; }
  bool Modified() const override { return modified_; }
  void SetModified(bool modified) override { modified_ = modified; }

  // What typing does: new text, and the flag set.
  void Type(std::string text) {
    text_ = std::move(text);
    modified_ = true;
  }

 private:
  std::string text_;
  bool modified_ = false;
};

}  // namespace tarvel
