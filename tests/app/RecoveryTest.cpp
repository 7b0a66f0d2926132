// Unsaved texts kept for recovery: written a moment after the last edit,
// forgotten on save, discard and a normal close, kept when the program ends
// unattended, and offered back at the next start. The program itself is
// killed too, to show that what it kept survives.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <string>

#include "EditorTestSupport.h"
#include "app/RecoveryKeeper.h"
#include "files/RecoveryStore.h"
#include "parse/TemporaryFiles.h"

namespace tarvel {
namespace {

// Runs the event loop until `done` or 30 seconds have passed.
template <typename Done>
bool WaitFor(Done done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 30000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

class RecoveryTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    SetAutoCheck(false);
    page_ = Add("page.html", "<p>old</p>\n");
    Open({page_});
  }

  std::vector<TRecoveredText> Kept() const { return TRecoveryStore(home_.Path()).List(); }

  const ScopedEnvironment delay_{"TARVEL_RECOVERY_DELAY_MS", "20"};
  std::string page_;
};

TEST_F(RecoveryTest, AnEditIsKeptUntilItIsSavedOrDiscarded) {
  Editor()->insert(QStringLiteral("typed "));
  ASSERT_TRUE(WaitFor([this] { return !Kept().empty(); }));
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(Kept()[0].FileName, page_);
  EXPECT_EQ(Kept()[0].Text, "typed <p>old</p>\r\n");
  window_->RunAction(TActionId::Save);
  EXPECT_TRUE(Kept().empty());

  // Kept changes of a closed source are kept as well, until discarded.
  Editor()->insert(QStringLiteral("again "));
  window_->RunAction(TActionId::EndEdit);
  window_->Recovery().KeepAll();
  ASSERT_EQ(Kept().size(), 1u);
  Select({page_});
  window_->RunAction(TActionId::NotSave);
  EXPECT_TRUE(Kept().empty());
}

// With nobody to answer the closing question (no display), the end by a
// signal closes the window and leaves the texts for the next start, which
// offers them back into an editor as unsaved changes, still edits of the
// file as it was read: a change on disk since is told.
TEST_F(RecoveryTest, AnUnattendedEndKeepsTheTextsAndTheNextStartRestoresThem) {
  Editor()->insert(QStringLiteral("typed "));
  window_->show();
  window_->EndBySession();
  EXPECT_FALSE(window_->isVisible());
  ASSERT_EQ(Kept().size(), 1u);

  window_ = NewWindow();
  WriteFileBytes(page_, "<p>theirs</p>\n");
  window_->FileList().AddFileList({page_});
  window_->Settings().AskClose = [](const QString&) { return true; };
  const ScopedEnvironment answer("TARVEL_TEST_ANSWER", "yes");
  window_->OfferRecovery();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->Bytes(), "typed <p>old</p>\r\n");
  EXPECT_TRUE(Record(page_).IsModified());
  EXPECT_EQ(Record(page_).DiskChange(), TDiskChange::Changed);

  // A close the user agrees to drops them with the changes.
  window_->close();
  EXPECT_TRUE(Kept().empty());
}

// The program itself, started with this test's settings folder, killed
// after an edit, then ended by SIGTERM: each time the next start offers
// the text typed.
class RecoveryProgramTest : public ::testing::Test {
 protected:
  void Start(QProcess& program, const char* answer, const char* typed = nullptr) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.Path()));
    environment.insert("TARVEL_HOME", QString::fromStdString(home_.Path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TARVEL_RECOVERY_DELAY_MS", "50");
    environment.insert("TARVEL_TEST_ANSWER", answer);
    if (typed != nullptr) environment.insert("TARVEL_TEST_TYPE", typed);
    else environment.remove("TARVEL_TEST_TYPE");
    program.setProcessEnvironment(environment);
    program.setReadChannel(QProcess::StandardError);
    program.start(TARVEL_PROGRAM, {QString::fromStdString(page_)});
    ASSERT_TRUE(program.waitForStarted());
  }
  std::vector<TRecoveredText> Kept() const { return TRecoveryStore(home_.Path()).List(); }
  bool WaitForKept(const std::string& text) const {
    QElapsedTimer waited;
    waited.start();
    while (Kept().empty() || Kept()[0].Text != text) {
      if (waited.elapsed() > 30000) return false;
      QThread::msleep(10);
    }
    return true;
  }
  static void EndWith(QProcess& program, int signalNumber) {
    ::kill(static_cast<pid_t>(program.processId()), signalNumber);
    ASSERT_TRUE(program.waitForFinished(30000));
  }

  TestFolder runtime_;
  TestFolder home_;
  TestFolder site_;
  std::string page_ = site_.Path() + "/page.html";
};

TEST_F(RecoveryProgramTest, AKillOrSigtermAfterAnEditLosesNothing) {
  WriteFileBytes(page_, "<p>old</p>\n");
  // What a killed write of tarvel.ini left is removed at the next start.
  const std::string stale = home_.Path() + "/" + TemporaryName("tarvel.ini", 999999999, 1);
  WriteFileBytes(stale, "[Vers");

  QProcess first;
  Start(first, "no", "typed ");
  ASSERT_TRUE(WaitForKept("typed <p>old</p>\r\n"));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EndWith(first, SIGKILL);

  // The next start names the page; yes puts the text back, unsaved, and
  // SIGTERM keeps it again, without a question nobody could answer.
  QProcess second;
  Start(second, "yes");
  ASSERT_TRUE(WaitFor([&second] {
    second.waitForReadyRead(10);
    return second.peek(1 << 16).contains("復元しますか");
  }));
  EXPECT_TRUE(second.readAllStandardError().contains(page_.c_str()));
  EndWith(second, SIGTERM);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(Kept()[0].Text, "typed <p>old</p>\r\n");
  EXPECT_EQ(ReadFileBytes(page_), "<p>old</p>\n");

  // Declined, the text is dropped.
  QProcess third;
  Start(third, "no");
  ASSERT_TRUE(WaitFor([this] { return Kept().empty(); }));
  EndWith(third, SIGTERM);
  EXPECT_EQ(ReadFileBytes(page_), "<p>old</p>\n");
}

}  // namespace
}  // namespace tarvel
