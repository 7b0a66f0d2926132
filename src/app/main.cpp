// The desktop program: one instance per user, in Japanese whatever the
// locale, with the files and folders given on the command line added to
// its list.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/EditorTabs.h"
#include "app/Fonts.h"
#include "app/ListCommands.h"
#include "app/SignalWatch.h"
#include "app/SingleInstance.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "app/TFormTarvMain.h"
#include "defs/ProgramSettings.h"
#include "parse/TemporaryFiles.h"
#include "TarvelVersion.h"

namespace {

// Qt's own texts for its dialogs and buttons: はい, いいえ, キャンセル ...
void LoadJapaneseTranslations(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(translator);
}

// For tests of the program as a whole: TARVEL_TEST_TYPE=TEXT opens the
// source of the first listed file and types TEXT at its start, as a user
// would.
void TypeForTests(tarvel::TFormTarvMain& window) {
  const char* typed = std::getenv("TARVEL_TEST_TYPE");
  if (typed == nullptr || window.FileList().Count() == 0) return;
  if (tarvel::TSourcePage* page = window.Editors().OpenSource(0))
    page->Editor()->insert(QString::fromUtf8(typed));
}

int RunMainWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarvel"));
  LoadJapaneseTranslations(app);
  tarvel::UseProgramFonts();
  // What a run killed while writing tarvel.ini or tarvel.lst left behind.
  tarvel::RemoveStaleTemporaries(tarvel::SettingsFolder());
  const tarvel::TSignalWatch endSignals;
  tarvel::TFormTarvMain window;
  QObject::connect(&endSignals, &tarvel::TSignalWatch::EndRequested, &window,
                   &tarvel::TFormTarvMain::EndBySession);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   &tarvel::TFormTarvMain::CommitSession);
  window.show();
  std::vector<std::string> paths;
  for (const QString& argument : QApplication::arguments().mid(1))
    paths.push_back(argument.toStdString());
  if (!paths.empty()) window.List().AddPaths(paths);
  window.OfferRecovery();
  TypeForTests(window);
  return QApplication::exec();
}

// --version anywhere among the arguments; a file of that name is still
// reached as ./--version.
bool VersionAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) return true;
  return false;
}

}  // namespace

// --version answers before the lock and without a display, so that it works
// while the program runs and on a machine without a desktop.
// The lock is taken before anything of Qt starts, so that a second instance
// ends at once, silently, without a window; it is held until the first one
// has saved its settings and records.
int main(int argc, char** argv) {
  if (VersionAsked(argc, argv)) {
    std::printf("tarvel %.*s\n", static_cast<int>(tarvel::kTarvelVersion.size()),
                tarvel::kTarvelVersion.data());
    return 0;
  }
  std::optional<tarvel::TSingleInstance> instance;
  try {
    instance.emplace();
  } catch (const std::system_error& failure) {
    std::fprintf(stderr, "tarvel: %s\n", failure.what());
    return 1;
  }
  if (!instance->Held()) return 0;
  return RunMainWindow(argc, argv);
}
