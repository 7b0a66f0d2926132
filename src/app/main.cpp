// The desktop program: one instance per user, in Japanese whatever the
// locale, with the files and folders given on the command line added to
// its list.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <string>
#include <vector>

#include "app/Fonts.h"
#include "app/ListCommands.h"
#include "app/TFormTarvMain.h"

namespace {

// Qt's own texts for its dialogs and buttons: はい, いいえ, キャンセル ...
void LoadJapaneseTranslations(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(translator);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvel"));
  LoadJapaneseTranslations(app);
  tarvel::UseProgramFonts();
  tarvel::TFormTarvMain window;
  window.show();
  std::vector<std::string> paths;
  for (const QString& argument : QApplication::arguments().mid(1))
    paths.push_back(argument.toStdString());
  if (!paths.empty()) window.List().AddPaths(paths);
  return QApplication::exec();
}
