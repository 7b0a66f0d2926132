// The program's fonts: IPA P Gothic for the windows and dialogs, IPA Gothic
// for source text, each falling back to the system's own when missing.
#pragma once

#include <QFont>

namespace tarvel {

// The windows' and dialogs' font: "IPAPGothic", 12 pixels high.
QFont ProgramFont();
// Fixed-pitch text: "IPAGothic", else the system's monospace font, sized in
// points to the given pixels, as the editor takes its font.
QFont EditorFont(int pixelSize);
// Makes ProgramFont the default of every widget of the application.
void UseProgramFonts();

}  // namespace tarvel
