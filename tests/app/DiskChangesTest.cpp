// Files changed on disk by another program while their source is open:
// reported once when a page or the program becomes active, read again or
// kept as the user chooses, and never overwritten or recreated by a save
// without a question.
#include "app/DiskChanges.h"

#include <unistd.h>

#include <QApplication>
#include <QStringList>
#include <filesystem>
#include <string>

#include "EditorTestSupport.h"

namespace tarvel {
namespace {

class DiskChangesTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    SetAutoCheck(false);
    TDiskChanges& disk = window_->DiskChanges();
    disk.Ask = [this](const QString& question) {
      asked_ << question;
      const bool answer = answers_.empty() ? false : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    };
    disk.Tell = [this](const QString& notice) { told_ << notice; };
    page_ = Add("page.html", "<p>old</p>\n");
    SetLastWrite(page_, 1000000000);
    Open({page_});
  }

  void Type(const char* text) { Editor()->insert(QString::fromUtf8(text)); }
  void Save() { window_->RunAction(TActionId::Save); }
  // Another program writes the file: new bytes and a new time stamp.
  void ChangeOnDisk(const std::string& bytes) {
    WriteFileBytes(page_, bytes);
    SetLastWrite(page_, 1000000000 + ++changes_);
  }
  int changes_ = 0;

  std::string page_;
  std::vector<bool> answers_;
  QStringList asked_;
  QStringList told_;
};

TEST_F(DiskChangesTest, ASaveOntoAChangedFileAsksFirst) {
  Type("typed ");
  ChangeOnDisk("<p>theirs</p>\n");
  answers_ = {false};
  Save();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_TRUE(asked_[0].contains(QString::fromStdString(page_)));
  EXPECT_TRUE(asked_[0].contains(QStringLiteral("上書き保存してもよろしいですか")));
  EXPECT_EQ(ReadFileBytes(page_), "<p>theirs</p>\n");
  EXPECT_TRUE(Record(page_).IsModified());

  answers_ = {true};
  Save();
  EXPECT_EQ(asked_.size(), 2);
  EXPECT_EQ(ReadFileBytes(page_), "typed <p>old</p>\n");
  EXPECT_FALSE(Record(page_).IsModified());
  Type("again ");
  Save();  // the file is the one it wrote: no question
  EXPECT_EQ(asked_.size(), 2);
}

// A symbolic link put in the page's place leads to another file: the save
// would write into the link's target.
TEST_F(DiskChangesTest, ASaveOntoAFileReplacedByALinkAsksFirst) {
  const std::string other = site_.Path() + "/other.html";
  WriteFileBytes(other, "<p>old</p>\n");
  SetLastWrite(other, 1000000000);
  std::filesystem::remove(page_);
  ASSERT_EQ(::symlink("other.html", page_.c_str()), 0);
  Type("typed ");
  Save();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(ReadFileBytes(other), "<p>old</p>\n");
}

TEST_F(DiskChangesTest, AChangedFileIsReportedOnceAndReadAgainOrKept) {
  window_->DiskChanges().CheckOpenPages();
  EXPECT_TRUE(asked_.empty());

  // Unchanged in the editor: one question, then the file's new text.
  ChangeOnDisk("<p>theirs</p>\n");
  answers_ = {true};
  window_->DiskChanges().CheckOpenPages();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_TRUE(asked_[0].contains(QStringLiteral("読み込み直しますか")));
  EXPECT_EQ(Editor()->Bytes(), "<p>theirs</p>\r\n");
  EXPECT_FALSE(Record(page_).IsModified());

  // With changes in the editor, reading again asks a second time; keeping
  // the text is not asked about again until the file changes once more.
  Type("typed ");
  ChangeOnDisk("<p>third</p>\n");
  answers_ = {true, false};
  window_->DiskChanges().CheckOpenPages();
  ASSERT_EQ(asked_.size(), 3);
  EXPECT_TRUE(asked_[2].contains(QStringLiteral("変更は失われます")));
  EXPECT_EQ(Editor()->Bytes(), "typed <p>theirs</p>\r\n");
  window_->DiskChanges().CheckOpenPages();
  EXPECT_EQ(asked_.size(), 3);

  // Switching to the page reports from the event loop, not inside the switch.
  ChangeOnDisk("<p>fourth</p>\n");
  answers_ = {false};
  emit window_->PageControlEditor->currentChanged(0);
  EXPECT_EQ(asked_.size(), 3);
  QApplication::processEvents();
  EXPECT_EQ(asked_.size(), 4);
  EXPECT_EQ(Editor()->Bytes(), "typed <p>theirs</p>\r\n");
}

TEST_F(DiskChangesTest, AVanishedFileIsReportedOnceAndNotRecreatedWithoutAQuestion) {
  Type("typed ");
  std::filesystem::remove(page_);
  window_->DiskChanges().CheckOpenPages();
  window_->DiskChanges().CheckOpenPages();
  ASSERT_EQ(told_.size(), 1);
  EXPECT_TRUE(told_[0].contains(QStringLiteral("削除されました")));
  EXPECT_EQ(Editor()->Bytes(), "typed <p>old</p>\r\n");

  answers_ = {false};
  Save();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_TRUE(asked_[0].contains(QStringLiteral("作り直しますか")));
  EXPECT_FALSE(std::filesystem::exists(page_));
  answers_ = {true};
  Save();
  EXPECT_EQ(ReadFileBytes(page_), "typed <p>old</p>\n");
}

}  // namespace
}  // namespace tarvel
