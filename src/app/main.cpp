// The desktop program: one instance per user, in Japanese whatever the
// locale, with the files and folders given on the command line added to
// its list.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "TarvelVersion.h"
#include "app/EditorTabs.h"
#include "app/Fonts.h"
#include "app/InstanceHandOver.h"
#include "app/ListCommands.h"
#include "app/SignalWatch.h"
#include "app/SingleInstance.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "app/TFormTarvMain.h"
#include "defs/ProgramSettings.h"
#include "parse/TemporaryFiles.h"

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

// The files and folders of the command line, as given.
std::vector<std::string> CommandLinePaths(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

// A later start: what it was given goes to the running instance (which may
// still be starting), and it ends without a window either way.
int HandOverToRunningInstance(int argc, char** argv) {
  const QCoreApplication app(argc, argv);
  try {
    tarvel::HandOver(tarvel::InstanceSocketPath(), CommandLinePaths(argc, argv), 5000);
  } catch (const std::system_error&) {
    // No private folder for the socket: the running instance has none either.
  }
  return 0;
}

// Later starts reach this instance through its socket.
void ServeLaterStarts(tarvel::TFormTarvMain& window) {
  auto* server = new tarvel::TInstanceServer(&window);
  server->OnHandOver = [&window](const std::vector<std::string>& paths) {
    window.TakeHandOver(paths);
  };
  try {
    if (server->Listen(tarvel::InstanceSocketPath())) return;
  } catch (const std::system_error& failure) {
    std::fprintf(stderr, "tarvel: %s\n", failure.what());
  }
  std::fprintf(stderr, "tarvel: later starts cannot hand their files over\n");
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
  ServeLaterStarts(window);
  const std::vector<std::string> paths = CommandLinePaths(argc, argv);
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
// The lock is taken before anything of Qt's windows starts, so that a later
// start hands its files over and ends without a window; it is held until
// the first one has saved its settings and records.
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
  if (!instance->Held()) return HandOverToRunningInstance(argc, argv);
  return RunMainWindow(argc, argv);
}
