// What a text file record needs of the editor control that holds its text
// while the file is open in an editor tab. The desktop program supplies its
// editor behind this; tests supply a stand-in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarvel {

class TTextEditor {
 public:
  virtual ~TTextEditor() = default;

  // The whole text, split into lines at CR, LF or CR LF.
  virtual void SetText(std::string_view text) = 0;
  // The lines joined with CR LF, ending with CR LF exactly when the last
  // line has a line break, so a text set without a final break comes back
  // without one.
  virtual std::string GetText() const = 0;

  // Whether the user changed the text since the flag was last cleared.
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
};

// Makes a new editor for a record; what owns the control on screen (the tab
// page) is the factory's business. Must return an editor or raise.
using TTextEditorFactory = std::function<std::unique_ptr<TTextEditor>()>;

}  // namespace tarvel
