#include "app/Icons.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSvgRenderer>
#include <QTimer>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/MainActions.h"
#include "app/QtText.h"
#include "files/FileList.h"
#include "TarvelVersion.h"

namespace tarvel {
namespace {

// Pixels that are not fully transparent inside a rectangle of the image.
int InkIn(const QImage& image, const QRect& area) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ink += qAlpha(image.pixel(x, y)) > 0;
  return ink;
}

// Every icon the program names: the actions', the rows', the states', the
// message levels' and its own.
std::vector<QString> NamedIcons() {
  std::vector<QString> names;
  for (const TActionEntry& action : ActionEntries())
    if (*action.icon != '\0') names.push_back(QString::fromLatin1(action.icon));
  for (int32_t icon = riHTML; icon <= riChecking; ++icon)
    names.push_back(QStringLiteral(":/icons/row-%1.svg").arg(icon));
  for (int32_t state : {siUnsaved, siEditing, siRestored})
    names.push_back(QStringLiteral(":/icons/state-%1.svg").arg(state));
  for (int level : {0, 1, 2, 3, 9})
    names.push_back(QStringLiteral(":/icons/level-%1.svg").arg(level));
  names.push_back(QStringLiteral(":/icons/tarvel.svg"));
  return names;
}

TEST(IconsTest, EveryNamedIconIsAResourceThatDrawsSomething) {
  const std::vector<QString> names = NamedIcons();
  EXPECT_GE(names.size(), 19u + 10u + 3u + 5u + 1u);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(QFile::exists(name));
    EXPECT_TRUE(QSvgRenderer(name).isValid());
    const QIcon icon(name);
    ASSERT_FALSE(icon.isNull());
    const QPixmap pixmap = icon.pixmap(16, 16);
    ASSERT_FALSE(pixmap.isNull());
    // A drawing that fails to parse in part leaves a nearly empty picture.
    EXPECT_GT(InkIn(pixmap.toImage(), QRect(0, 0, 16, 16)), 40);
  }
}

TEST(IconsTest, ARowIconCarriesItsStateOnTheLeftAndItsKindOnTheRight) {
  const QRect left(0, 0, 16, 16), right(16, 0, 16, 16);
  const QImage plain = RowIcon(riLevel0, siNone).pixmap(32, 16).toImage();
  EXPECT_EQ(InkIn(plain, left), 0);
  EXPECT_GT(InkIn(plain, right), 40);
  for (int32_t state : {siUnsaved, siEditing, siRestored}) {
    SCOPED_TRACE(state);
    const QImage both = RowIcon(riLevel0, state).pixmap(32, 16).toImage();
    EXPECT_GT(InkIn(both, left), 20);
    EXPECT_EQ(both.copy(right), plain.copy(right));
  }
  // Each row icon looks different from the others.
  for (int32_t a = riHTML; a <= riChecking; ++a)
    for (int32_t b = a + 1; b <= riChecking; ++b)
      EXPECT_NE(RowIcon(a, siNone).pixmap(32, 16).toImage(),
                RowIcon(b, siNone).pixmap(32, 16).toImage())
          << a << " " << b;
}

class AboutBoxTest : public AppTest {};

TEST_F(AboutBoxTest, ShowsTheProgramIconAndBothVersions) {
  auto window = NewWindow();
  QImage shown;
  QString texts;
  bool found = false;
  // The box is modal: look at it from inside its own event loop, then close it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    found = box->objectName() == QStringLiteral("AboutBox");
    for (QLabel* label : box->findChildren<QLabel*>())
      if (!label->pixmap().isNull())
        shown = label->pixmap().toImage();
      else
        texts += label->text();
    box->accept();
  });
  ASSERT_TRUE(window->RunAction(TActionId::Version));
  ASSERT_TRUE(found);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown, ProgramIcon().pixmap(shown.size()).toImage());
  EXPECT_TRUE(texts.contains(QStringLiteral("ver 0.13"))) << texts.toStdString();
  EXPECT_TRUE(texts.contains(QtText(kTarvelVersion))) << texts.toStdString();
}

}  // namespace
}  // namespace tarvel
