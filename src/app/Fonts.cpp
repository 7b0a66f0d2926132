#include "app/Fonts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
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

// The logical dots per inch of the screen the windows are on.
qreal ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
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
  // The editor's styles take a size in points: a font sized in pixels
  // reaches them as "no size" and is drawn a few pixels high.
  font.setPointSizeF(pixelSize * 72.0 / ScreenDpi());
  return font;
}

void UseProgramFonts() { QApplication::setFont(ProgramFont()); }

}  // namespace tarvel
