#include "app/SingleInstance.h"

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "TarvelVersion.h"
#include "TestSupport.h"
#include "app/InstanceHandOver.h"
#include "app/TFormTarvMain.h"
#include "files/HFile.h"

namespace tarvel {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  std::string LockPath() const { return runtime_.Path() + "/Tarvel_version_0.10.lock"; }

  // The program, with its runtime folder and settings folder here.
  void StartProgram(QProcess& program, const QStringList& arguments = {}) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.Path()));
    environment.insert("TARVEL_HOME", QString::fromStdString(home_.Path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(TARVEL_PROGRAM, arguments);
    ASSERT_TRUE(program.waitForStarted());
  }

  // Its settings file, written on its first run once it holds the lock.
  bool WaitForSettingsFile() const {
    QElapsedTimer waited;
    waited.start();
    while (!std::filesystem::exists(home_.Path() + "/tarvel.ini")) {
      if (waited.elapsed() > 30000) return false;
      QThread::msleep(10);
    }
    return true;
  }

  TestFolder runtime_;
  TestFolder home_;
};

TEST_F(SingleInstanceTest, SecondLockFailsUntilTheFirstEnds) {
  std::optional<TSingleInstance> first(std::in_place, LockPath());
  EXPECT_TRUE(first->Held());
  EXPECT_FALSE(TSingleInstance(LockPath()).Held());
  first.reset();
  EXPECT_TRUE(TSingleInstance(LockPath()).Held());
  EXPECT_TRUE(std::filesystem::exists(LockPath()));
}

TEST_F(SingleInstanceTest, LockFileLivesInTheRuntimeFolderOrTheTemporaryOne) {
  const std::string inTemp =
      (std::filesystem::temp_directory_path() / "Tarvel_version_0.10-").string() +
      std::to_string(::getuid()) + ".lock";
  const struct {
    std::optional<std::string> runtime;
    std::string expected;
  } cases[] = {
      {"/run/user/1000", "/run/user/1000/Tarvel_version_0.10.lock"},
      {std::nullopt, inTemp},
      {"relative/dir", inTemp},
      {"", inTemp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runtime.value_or("(unset)"));
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(InstanceLockPath(), c.expected);
  }
}

TEST_F(SingleInstanceTest, LockFileThatCannotBeMadeRaises) {
  EXPECT_THROW(TSingleInstance(runtime_.Path() + "/missing/lock"), std::system_error);
  std::filesystem::create_directory(runtime_.Path() + "/folder");
  EXPECT_THROW(TSingleInstance(runtime_.Path() + "/folder"), std::system_error);
}

// It ends by itself, before any window: its settings folder stays empty.
TEST_F(SingleInstanceTest, SecondProgramEndsAtOnceAndSilently) {
  const TSingleInstance running(LockPath());
  ASSERT_TRUE(running.Held());
  QProcess second;
  StartProgram(second);
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(second.readAllStandardError().toStdString(), "");
  EXPECT_EQ(home_.Entries(), std::vector<std::string>{});
}

// It answers while another instance runs, and touches no settings.
TEST_F(SingleInstanceTest, VersionIsPrintedEvenWhileAnotherInstanceRuns) {
  const TSingleInstance running(LockPath());
  ASSERT_TRUE(running.Held());
  QProcess asked;
  StartProgram(asked, {QStringLiteral("samples"), QStringLiteral("--version")});
  ASSERT_TRUE(asked.waitForFinished(30000));
  EXPECT_EQ(asked.exitCode(), 0);
  EXPECT_EQ(asked.readAllStandardOutput().toStdString(),
            "tarvel " + std::string(kTarvelVersion) + "\n");
  EXPECT_EQ(home_.Entries(), std::vector<std::string>{});
}

TEST_F(SingleInstanceTest, SocketLivesInAFolderOfTheUsersOwn) {
  {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::string("/run/user/1000"));
    EXPECT_EQ(InstanceSocketPath(), "/run/user/1000/Tarvel_version_0.10.socket");
  }
  const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnvironment temporary("TMPDIR", runtime_.Path());
  const std::string folder = runtime_.Path() + "/Tarvel_version_0.10-" + std::to_string(::getuid());
  EXPECT_EQ(InstanceSocketPath(), folder + "/Tarvel_version_0.10.socket");
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
  // A folder others may enter is not taken.
  std::filesystem::permissions(
      folder, std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
      std::filesystem::perm_options::add);
  EXPECT_THROW(InstanceSocketPath(), std::system_error);
}

// A later start with a file (relative to its own folder) hands it to the
// running window, which lists it; one without arguments only brings the
// window forward. Both end by themselves.
TEST_F(SingleInstanceTest, LaterStartHandsItsFilesToTheRunningInstance) {
  const ScopedEnvironment settings("TARVEL_HOME", home_.Path());
  const TSingleInstance running(LockPath());
  ASSERT_TRUE(running.Held());
  TFormTarvMain window;
  TInstanceServer server;
  std::vector<std::vector<std::string>> handed;
  server.OnHandOver = [&](const std::vector<std::string>& paths) {
    handed.push_back(paths);
    window.TakeHandOver(paths);
  };
  const std::string socket = runtime_.Path() + "/Tarvel_version_0.10.socket";
  WriteFileBytes(socket, "left by a crash");
  ASSERT_TRUE(server.Listen(socket));
  const TestFolder site;
  WriteFileBytes(site.Path() + "/page.html", "<p>x</p>\n");

  for (const QStringList& arguments : {QStringList{"page.html"}, QStringList{}}) {
    QProcess later;
    later.setWorkingDirectory(QString::fromStdString(site.Path()));
    StartProgram(later, arguments);
    QElapsedTimer waited;
    waited.start();
    while (later.state() != QProcess::NotRunning && waited.elapsed() < 30000) {
      QApplication::processEvents();
      later.waitForFinished(10);
    }
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    EXPECT_EQ(later.exitCode(), 0);
  }
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0], std::vector<std::string>{site.Path() + "/page.html"});
  EXPECT_EQ(handed[1], std::vector<std::string>{});
  ASSERT_EQ(window.FileList().Count(), 1);
  EXPECT_EQ(window.FileList().Rows(0).Record->FileName, site.Path() + "/page.html");
}

// The running instance may still be starting: the later one waits for it.
TEST_F(SingleInstanceTest, LaterStartWaitsForTheRunningInstanceToListen) {
  const TSingleInstance running(LockPath());
  ASSERT_TRUE(running.Held());
  QProcess later;
  StartProgram(later, {QStringLiteral("/some/page.html")});
  QThread::msleep(500);
  TInstanceServer server;
  std::vector<std::vector<std::string>> handed;
  server.OnHandOver = [&](const std::vector<std::string>& paths) { handed.push_back(paths); };
  ASSERT_TRUE(server.Listen(runtime_.Path() + "/Tarvel_version_0.10.socket"));
  QElapsedTimer waited;
  waited.start();
  while (handed.empty() && waited.elapsed() < 30000) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_TRUE(later.state() == QProcess::NotRunning || later.waitForFinished(30000));
  EXPECT_EQ(later.exitCode(), 0);
  EXPECT_EQ(handed, std::vector<std::vector<std::string>>{{"/some/page.html"}});
}

TEST_F(SingleInstanceTest, LockOfAKilledInstanceBlocksNobody) {
  QProcess first;
  StartProgram(first);
  ASSERT_TRUE(WaitForSettingsFile());
  EXPECT_FALSE(TSingleInstance(LockPath()).Held());
  first.kill();
  ASSERT_TRUE(first.waitForFinished(30000));
  ASSERT_TRUE(std::filesystem::exists(LockPath()));
  EXPECT_TRUE(TSingleInstance(LockPath()).Held());
}

}  // namespace
}  // namespace tarvel
