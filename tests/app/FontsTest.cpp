#include "app/Fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

namespace tarvel {
namespace {

// The IPA fonts come with the program's packages; where one is missing the
// font still resolves to an installed family of the same kind.
TEST(FontsTest, TheProgramFontIsIpaPGothicTwelvePixelsHigh) {
  const QFont font = ProgramFont();
  EXPECT_EQ(font.families().value(0), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(font.pixelSize(), 12);
  if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
  }
}

// IPA Gothic is fixed pitch in the dual sense: half-width characters one
// cell, full-width ones two; without it the system's monospace font stands in.
TEST(FontsTest, TheEditorFontIsIpaGothicElseMonospace) {
  const QFont font = EditorFont(14);
  EXPECT_EQ(font.families().value(0), QStringLiteral("IPAGothic"));
  EXPECT_EQ(font.styleHint(), QFont::Monospace);
  EXPECT_NEAR(font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72,
              14, 0.01);
  if (QFontDatabase::hasFamily(QStringLiteral("IPAGothic"))) {
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
  }
}

TEST(FontsTest, UseProgramFontsSetsTheApplicationsFont) {
  const QFont before = QApplication::font();
  UseProgramFonts();
  EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("IPAPGothic"));
  QApplication::setFont(before);
}

}  // namespace
}  // namespace tarvel
