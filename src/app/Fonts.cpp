#include "app/Fonts.h"

#include <QApplication>
#include <QStringList>

namespace tarvel {
namespace {

constexpr int kProgramPixelSize = 12;

// The families in the order they are tried; the style hint picks the
// system's own choice when none of them is installed.
QFont FontOf(const QStringList& families, QFont::StyleHint hint, int pixelSize) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QFont ProgramFont() {
  return FontOf({QStringLiteral("IPAPGothic"), QStringLiteral("sans-serif")}, QFont::SansSerif,
                kProgramPixelSize);
}

QFont EditorFont(int pixelSize) {
  QFont font = FontOf({QStringLiteral("IPAGothic"), QStringLiteral("monospace")}, QFont::Monospace,
                      pixelSize);
  font.setFixedPitch(true);
  return font;
}

void UseProgramFonts() { QApplication::setFont(ProgramFont()); }

}  // namespace tarvel
