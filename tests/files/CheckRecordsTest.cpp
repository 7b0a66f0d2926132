#include "files/CheckRecords.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"
#include "files/FileList.h"
#include "files/HHtmlFile.h"
#include "parse/TextUtils.h"

#include "CheckerTestSupport.h"
#include "StandInEditor.h"
#include "TestSupport.h"

namespace tarvel {
namespace {



// Title "My page", anchors top and sec1, local links sub/page.html and #top,
// no message.
const std::string kPage = kStrictDocTypeLine +
                          "<title>My page</title>\n"
                          "<h1><a name=\"top\" href=\"sub/page.html\">x</a></h1>\n"
                          "<p><a name=\"sec1\" href=\"#top\">y</a> "
                          "<a href=\"http://example.org/\">z</a></p>\n";

// One node of a record as the record file holds it.
std::string Leaf(const std::string& name, const std::string& value) {
  // An empty value is written as a line break between the tags, so Leaf("Title", "") gives
  // <Title>, CR LF, </Title>, CR LF. The byte comparisons of whole record files depend on this.
  return "<" + name + ">" + (value.empty() ? "\r\n" : value) + "</" + name + ">\r\n";
}

// The Age and Size leaves of a record made with `stamp`.
std::string StampLeaves(const TFileStamp& stamp) {
  return Leaf("Age", std::to_string(stamp.Time)) + Leaf("Size", std::to_string(stamp.Size));
}

std::string RecordText(const std::string& path, const std::string& stampLeaves,
                       const std::string& anchors, const std::string& links,
                       const std::string& title, const std::string& err) {
  const std::string key = URLEscape(path);
  return "<" + key + ">\r\n" + stampLeaves + Leaf("Anchors", anchors) + Leaf("Links", links) +
         Leaf("Title", title) + Leaf("Err", err) + "</" + key + ">\r\n";
}

// With no records this gives an opening and a closing line only, which is also what a file trimmed
// to nothing holds.
std::string FilesText(const std::string& records) {
  return "<Files>\r\n" + records + "</Files>\r\n";
}

// Works for anchors and for local links alike, since it needs only a Value member. Copying into
// plain strings lets lists of different runs be compared without their positions.
template <typename Entries>
std::vector<std::string> Values(const Entries& entries) {
  std::vector<std::string> values;
  for (const auto& entry : entries) values.emplace_back(entry.Value);
  return values;
}

// The names of the records in a record file, in their order.
std::vector<std::string> RecordKeys(const std::string& recordFile) {
  // Parses the file into a fresh tree, so the answer shows what reached the disk and not what the
  // records object holds in memory. The names come back still escaped, and tests compare them with
  // URLEscape(path). A file without a Files node gives an empty list.
  TDataNode tree("Root");
  tree.LoadFromFile(recordFile);
  std::vector<std::string> keys;
  if (const TDataNode* files = tree.FindNode("Files"))
    for (int32_t i = 0; i < files->Count(); ++i) keys.push_back(files->Items(i)->Name());
  return keys;
}

// A record file and a list in a temporary folder; a test that needs a
// second run makes its own records and list.
class CheckRecordsTest : public ::testing::Test {
 protected:
  // The order of these members matters: the file name is built from the folder's path, the records
  // from the file name, and the list takes the records. Destruction runs the other way, so the
  // list goes before the records it was given and the folder goes last.
  TestFolder temp_;
  const std::string recordFile_ = temp_.Path() + "/records.lst";
  TCheckRecords records_{recordFile_};
  TFileList list_{CheckerDataTree(), records_};

  std::string PathOf(const std::string& name) const { return temp_.Path() + "/" + name; }

  // Writes the page and adds its row to `list`.
  static int32_t AddPage(TFileList& list, const std::string& path, const std::string& bytes) {
    // Lets a name such as sub/page.html be used without preparing its folder; an existing folder
    // is no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, bytes);
    return list.AddRow(std::make_unique<THTMLFile>(path, CheckerDataTree()));
  }

  // Adds the page to list_ and checks it at once. The list's row owns the page, so the reference
  // is good only while that row exists.
  THTMLFile& CheckedPage(const std::string& name, const std::string& bytes = kPage) {
    THTMLFile& page = *list_.Rows(AddPage(list_, PathOf(name), bytes)).Html();
    page.Check();
    EXPECT_TRUE(page.Checked()) << name;
    return page;
  }
};

TEST_F(CheckRecordsTest, WritesTheRecordOfEveryCheckedPage) {
  const THTMLFile& page = CheckedPage("index.html");
  ASSERT_EQ(page.SyntaxLevel, 9);
  const THTMLFile& bare = CheckedPage("bare.html", kStrictDocTypeLine + "<title></title><p>x</p>\n");
  AddPage(list_, PathOf("unchecked.html"), kPage);
  list_.AddRow(std::make_unique<THImageFile>(PathOf("image.gif")));

  records_.Load();
  records_.Write(list_, 1000);
  EXPECT_EQ(
      ReadFileBytes(recordFile_),
      FilesText(RecordText(page.FileName, StampLeaves(page.CurrentAge()), "top%0D%0Asec1%0D%0A",
                           "sub/page.html%0D%0A#top%0D%0A", "My%20page", "9") +
                RecordText(bare.FileName, StampLeaves(bare.CurrentAge()), "", "", "",
                           std::to_string(bare.SyntaxLevel))));
}

// Its verdict is as final as any other's: the next start restores it, and
// its row shows level 0 without a check.
TEST_F(CheckRecordsTest, APageThatIsNoHtmlDocumentIsRecordedAndRestored) {
  const THTMLFile& notes = CheckedPage("notes.html", "ただのテキスト\n");
  ASSERT_EQ(notes.SyntaxLevel, 0);
  records_.Load();
  records_.Write(list_, 1000);
  TCheckRecords next(recordFile_);
  TFileList list(CheckerDataTree(), next);
  list.AddFileList({notes.FileName});
  EXPECT_TRUE(list.Rows(0).Html()->Checked());
  EXPECT_EQ(list.Rows(0).Icon, riLevel0);
  EXPECT_EQ(list.Rows(0).StateIcon, siRestored);
}

// A record file that cannot be read may hold the records of other pages:
// it is told why and never written over.
TEST_F(CheckRecordsTest, UnreadableRecordFileIsToldAndNeverWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads the file all the same";
  CheckedPage("index.html");
  WriteFileBytes(recordFile_, "earlier");
  ASSERT_EQ(::chmod(recordFile_.c_str(), 0200), 0);
  records_.Load();
  EXPECT_TRUE(records_.Unreadable());
  EXPECT_EQ(records_.ReadFailure(), "アクセスが拒否されました");
  records_.Write(list_, 1000);
  ASSERT_EQ(::chmod(recordFile_.c_str(), 0644), 0);
  EXPECT_EQ(ReadFileBytes(recordFile_), "earlier");
}

TEST_F(CheckRecordsTest, RestoresAnUnchangedPage) {
  const std::vector<std::pair<int32_t, int32_t>> levelIcons = {
      {0, riLevel0},    {1, riLevel1},    {2, riLevel2},    {3, riLevel3},
      {9, riNoMessage}, {4, riNoMessage}, {-1, riNoMessage}};
  std::string records;
  for (const auto& [level, icon] : levelIcons) {
    const std::string path = PathOf("err" + std::to_string(level) + ".html");
    AddPage(list_, path, kPage);
    const THTMLFile probe(path, CheckerDataTree());
    records +=
        RecordText(path, StampLeaves(probe.CurrentAge()), "top%0D%0Asec%201%0D%0A",
                   "sub/page.html%0D%0A#top%0D%0A%0D%0A", "My%20page", std::to_string(level));
  }
  WriteFileBytes(recordFile_, FilesText(records));

  records_.Load();
  EXPECT_FALSE(records_.Pending());
  for (size_t i = 0; i < levelIcons.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(levelIcons[i].first));
    TFileListRow& row = list_.Rows(static_cast<int32_t>(i));
    THTMLFile& page = *row.Html();
    ASSERT_TRUE(records_.Restore(page, row));
    EXPECT_TRUE(page.Checked());
    EXPECT_EQ(page.State(), THTextFileState::NotLoaded);  // the page is never read
    EXPECT_EQ(Values(page.Anchors()), (std::vector<std::string>{"top", "sec 1"}));
    EXPECT_TRUE(page.HasAnchor("sec 1"));
    EXPECT_EQ(Values(page.LocalLinks), (std::vector<std::string>{"sub/page.html", "#top", ""}));
    for (const THLocalLink link : page.LocalLinks) EXPECT_FALSE(link.HasPosition);
    EXPECT_EQ(page.Title(), "My page");
    EXPECT_EQ(page.SyntaxLevel, levelIcons[i].first);
    EXPECT_EQ(page.CheckedAge, page.CurrentAge());
    EXPECT_EQ(row.Icon, levelIcons[i].second);
    EXPECT_EQ(row.Title, "My page");
    EXPECT_EQ(row.StateIcon, siRestored);
    EXPECT_EQ(page.Level, 9);  // the link pass starts it from SyntaxLevel
  }
}

// Every page is written at kSeconds + kNanoseconds with the bytes of kPage
// and recorded so; then its record or its file is made to differ.
constexpr time_t kSeconds = 1700000000;
constexpr long kNanoseconds = 123456789;

TEST_F(CheckRecordsTest, RestoresOnlyWhenTheStampStillMatches) {
  const TFileStamp stamp{kSeconds * 1000000000 + kNanoseconds, static_cast<int64_t>(kPage.size())};
  const std::string age = std::to_string(stamp.Time), size = std::to_string(stamp.Size);
  const struct {
    const char* name;
    std::string stampLeaves;
    void (*change)(const std::string& path);
    bool restored;
  } cases[] = {
      {"unchanged", StampLeaves(stamp), nullptr, true},
      {"rewritten a few nanoseconds later", StampLeaves(stamp),
       [](const std::string& path) { SetLastWrite(path, kSeconds, kNanoseconds + 3); }, false},
      {"rewritten with another size at the same time", StampLeaves(stamp),
       [](const std::string& path) {
         WriteFileBytes(path, kPage + "\n");
         SetLastWrite(path, kSeconds, kNanoseconds);
       },
       false},
      {"touched a day later", StampLeaves(stamp),
       [](const std::string& path) { SetLastWrite(path, kSeconds + 24 * 60 * 60, kNanoseconds); },
       false},
      {"removed", StampLeaves(stamp),
       [](const std::string& path) { std::filesystem::remove(path); }, false},
      {"recorded with unsaved changes", Leaf("Age", "0") + Leaf("Size", size), nullptr, false},
      {"without a size", Leaf("Age", age), nullptr, false},
      {"with a garbled age", Leaf("Age", age + "x") + Leaf("Size", size), nullptr, false},
      {"with a garbled size", Leaf("Age", age) + Leaf("Size", size + "x"), nullptr, false},
  };
  std::string records;
  for (const auto& c : cases) {
    const std::string path = PathOf(std::string(c.name) + ".html");
    AddPage(list_, path, kPage);
    SetLastWrite(path, kSeconds, kNanoseconds);
    records += RecordText(path, c.stampLeaves, "a", "b", "t", "1");
  }
  const std::string otherCase = PathOf("Case.html");
  AddPage(list_, otherCase, kPage);
  records += RecordText(PathOf("case.html"), StampLeaves(stamp), "a", "b", "t", "1");
  WriteFileBytes(recordFile_, FilesText(records));
  for (const auto& c : cases)
    if (c.change != nullptr) c.change(PathOf(std::string(c.name) + ".html"));

  records_.Load();
  for (int32_t i = 0; i < list_.Count(); ++i) {
    TFileListRow& row = list_.Rows(i);
    THTMLFile& page = *row.Html();
    SCOPED_TRACE(page.FileName);
    const bool restored = static_cast<size_t>(i) < std::size(cases) && cases[i].restored;
    EXPECT_EQ(records_.Restore(page, row), restored);
    EXPECT_EQ(page.Checked(), restored);
    if (restored) continue;
    EXPECT_TRUE(page.Anchors().empty());
    EXPECT_TRUE(page.LocalLinks.empty());
    EXPECT_EQ(row.Icon, riHTML);
    EXPECT_EQ(row.Title, "");
    EXPECT_EQ(row.StateIcon, siNone);
  }
}

// A file rewritten after it was read but before its check ended: the record
// carries the stamp of the text checked, so the next run checks the page
// again instead of taking the old text's results for the new one.
TEST_F(CheckRecordsTest, PageChangedWhileCheckedIsRecordedWithTheStampOfItsText) {
  const std::string path = PathOf("index.html");
  THTMLFile& page = *list_.Rows(AddPage(list_, path, kPage)).Html();
  page.Load();
  const TFileStamp readAge = page.CurrentAge();
  SetLastWrite(path, kSeconds, kNanoseconds + 1);  // someone saved the file meanwhile
  page.Check();
  ASSERT_TRUE(page.Checked());
  EXPECT_EQ(page.CheckedAge, readAge);
  EXPECT_NE(page.CheckedAge, page.CurrentAge());
  records_.Load();
  records_.Write(list_, 1000);

  TCheckRecords next(recordFile_);
  TFileList nextList(CheckerDataTree(), next);
  TFileListRow& row =
      nextList.Rows(nextList.AddRow(std::make_unique<THTMLFile>(path, CheckerDataTree())));
  next.Load();
  EXPECT_FALSE(next.Restore(*row.Html(), row));
}

// The strict and the default check give other verdicts on the same bytes;
// a record of one is checked again by the other, and a page of the list
// checked by one counts as unchecked for the other.
TEST_F(CheckRecordsTest, ARecordOfTheOtherCheckIsNotRestored) {
  const std::unique_ptr<TDataNode> strictTree = InitSettingsTree();
  strictTree->SetText(TextResourceCheckers());
  strictTree->WriteBool(SettingTreePath(TSettingId::ChkStrict), true);
  const std::string path = PathOf("index.html");
  WriteFileBytes(path, kPage);
  for (const bool strictFirst : {false, true}) {
    SCOPED_TRACE(strictFirst ? "strict first" : "default first");
    const TDataNode& first = strictFirst ? *strictTree : CheckerDataTree();
    const TDataNode& second = strictFirst ? CheckerDataTree() : *strictTree;
    std::filesystem::remove(recordFile_);
    {
      TCheckRecords records(recordFile_);
      TFileList list(first, records);
      THTMLFile& page = *list.Rows(list.AddRow(std::make_unique<THTMLFile>(path, first))).Html();
      page.Check();
      EXPECT_TRUE(page.CheckedInCurrentMode());
      records.Load();
      records.Write(list, 1000);
    }
    for (const TDataNode* tree : {&second, &first}) {
      TCheckRecords records(recordFile_);
      TFileList list(*tree, records);
      TFileListRow& row = list.Rows(list.AddRow(std::make_unique<THTMLFile>(path, *tree)));
      records.Load();
      EXPECT_EQ(records.Restore(*row.Html(), row), tree == &first);
    }
  }
  THTMLFile page(path, *strictTree);
  page.Check();
  EXPECT_TRUE(page.CheckedInCurrentMode());
  strictTree->WriteBool(SettingTreePath(TSettingId::ChkStrict), false);
  EXPECT_FALSE(page.CheckedInCurrentMode());
}

TEST_F(CheckRecordsTest, PageWithUnsavedChangesIsNeverRestored) {
  THTMLFile& page = CheckedPage("index.html");
  // The page was checked before the editor is marked as modified, so it still counts as checked
  // and gets a record.
  page.OpenEditor([] { return std::make_unique<StandInTextEditor>(); }).SetModified(true);
  records_.Load();
  records_.Write(list_, 1000);
  TDataNode written("Root");
  written.LoadFromFile(recordFile_);
  // The record is written with stamp 0, which Restore refuses even for a file whose own stamp is
  // 0. The results of unsaved text thus cannot be taken for those of the file on disk.
  EXPECT_EQ(written.ReadValue("Files\\" + URLEscape(page.FileName) + "\\Age"), "0");

  TCheckRecords next(recordFile_);
  TFileList nextList(CheckerDataTree(), next);
  TFileListRow& row =
      nextList.Rows(nextList.AddRow(std::make_unique<THTMLFile>(page.FileName, CheckerDataTree())));
  next.Load();
  EXPECT_FALSE(next.Restore(*row.Html(), row));
}

TEST_F(CheckRecordsTest, TrimmingDropsTheRecordsCreatedFirst) {
  const std::string a = PathOf("a.html"), b = PathOf("b.html");
  WriteFileBytes(recordFile_, FilesText(RecordText(a, StampLeaves({1, 1}), "", "", "", "9") +
                                        RecordText(b, StampLeaves({1, 1}), "", "", "", "9")));
  const THTMLFile& c = CheckedPage("c.html");
  records_.Load();
  records_.Write(list_, 2);
  EXPECT_EQ(RecordKeys(recordFile_),
            (std::vector<std::string>{URLEscape(b), URLEscape(c.FileName)}));

  records_.Write(list_, 0);
  EXPECT_EQ(ReadFileBytes(recordFile_), "<Files>\r\n</Files>\r\n");
}

TEST_F(CheckRecordsTest, TrimmingManyRecordsKeepsTheRestFindable) {
  // Enough records for the tree to look them up by an index.
  std::string records;
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) {
    const std::string path = PathOf("p" + std::to_string(i) + ".html");
    records += RecordText(path, StampLeaves({i + 1, 1}), "", "", "", "9");
    keys.push_back(URLEscape(path));
  }
  WriteFileBytes(recordFile_, FilesText(records));
  keys.push_back(URLEscape(CheckedPage("new.html").FileName));
  records_.Load();
  records_.Write(list_, 35);
  EXPECT_EQ(RecordKeys(recordFile_), std::vector<std::string>(keys.begin() + 6, keys.end()));
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(records_.RecordTree().Exists("Files\\" + keys[i]), i >= 6) << keys[i];
}

// Until Load has run, the tree lacks the earlier records, and writing it would replace them with
// those of this run alone. Write therefore does nothing while Pending is true.
TEST_F(CheckRecordsTest, WriteBeforeLoadLeavesTheFileAlone) {
  WriteFileBytes(recordFile_, "earlier");
  CheckedPage("index.html");
  EXPECT_TRUE(records_.Pending());
  records_.Write(list_, 1000);
  EXPECT_EQ(ReadFileBytes(recordFile_), "earlier");
}

// Permission bits refuse the write also to an administrator, so these hold
// for any user.
TEST_F(CheckRecordsTest, FailedWriteRaisesAndKeepsTheFileAsItWas) {
  const std::string readOnly = PathOf("ro");
  std::filesystem::create_directory(readOnly);
  WriteFileBytes(readOnly + "/records.lst", "earlier records");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
  const std::string protectedFile = PathOf("protected.lst");
  WriteFileBytes(protectedFile, "earlier records");
  ASSERT_EQ(::chmod(protectedFile.c_str(), 0444), 0);
  WriteFileBytes(PathOf("plain"), "x");
  CheckedPage("index.html");
  const std::vector<std::string> entries = temp_.Entries();
  for (const std::string& file :
       {readOnly + "/records.lst", protectedFile, PathOf("plain") + "/records.lst"}) {
    SCOPED_TRACE(file);
    const std::string before = ReadFileBytes(file);
    TCheckRecords records(file);
    records.Load();
    EXPECT_THROW(records.Write(list_, 1000), EInOutError);
    EXPECT_EQ(ReadFileBytes(file), before);
  }
  EXPECT_EQ(temp_.Entries(), entries);  // no temporary file left
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(readOnly),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(ReadFileBytes(PathOf("plain")), "x");
}

TEST_F(CheckRecordsTest, DamagedRecordFileRestoresNothing) {
  const std::string path = PathOf("index.html");
  const int32_t row = AddPage(list_, path, kPage);
  const TFileStamp stamp = THTMLFile(path, CheckerDataTree()).CurrentAge();
  const std::string age = std::to_string(stamp.Time);
  const std::string key = URLEscape(path);
  std::vector<std::string> damaged = {
      std::string("\xFF\xFE\0<\x01>>%%<", 11),
      "<Files>\r\n<" + key + ">\r\n<Anchors>a</Anchors>",
      "<Files>\r\n<" + key + ">\r\n<Age>" + age.substr(0, 3),
      "<Files>\r\n<" + key + ">\r\n" + std::string(1, '\0') + "<Age>" + age + "</Age>",
      "</Files></Files><Files><" + key + "<Age>" + age + "</Age>",
      FilesText(RecordText(path, StampLeaves(stamp), "a", "b", "t", "x")),
      FilesText(RecordText(path, StampLeaves(stamp), "a", "b", "t", "99999999999")),
  };
  const std::pair<std::string, std::string> fields[] = {
      {"Age", age},     {"Size", std::to_string(stamp.Size)},
      {"Anchors", "a"}, {"Links", "b"},
      {"Title", "t"},   {"Err", "1"}};
  const auto recordWithout = [&](size_t omitted) {
    std::string leaves;
    for (size_t i = 0; i < std::size(fields); ++i)
      if (i != omitted) leaves += Leaf(fields[i].first, fields[i].second);
    return FilesText("<" + key + ">\r\n" + leaves + "</" + key + ">\r\n");
  };
  WriteFileBytes(recordFile_, recordWithout(std::size(fields)));
  {
    TCheckRecords whole(recordFile_);
    whole.Load();
    ASSERT_TRUE(whole.Restore(*list_.Rows(row).Html(), list_.Rows(row)));
    list_.Rows(row).Html()->SetChecked(false);
  }
  for (size_t omitted = 0; omitted < std::size(fields); ++omitted)
    damaged.push_back(recordWithout(omitted));
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(Escaped(bytes));
    WriteFileBytes(recordFile_, bytes);
    TCheckRecords records(recordFile_);
    records.Load();
    EXPECT_FALSE(records.Restore(*list_.Rows(row).Html(), list_.Rows(row)));
    EXPECT_FALSE(list_.Rows(row).Html()->Checked());
  }

  std::filesystem::remove(recordFile_);
  std::filesystem::create_directory(recordFile_);  // exists, but cannot be read
  TCheckRecords records(recordFile_);
  EXPECT_NO_THROW(records.Load());
  EXPECT_EQ(records.RecordTree().Count(), 0);
  EXPECT_FALSE(records.Restore(*list_.Rows(row).Html(), list_.Rows(row)));
}

// A record file cut short: a record cut before its last value ends is
// checked again, and the run writes it whole.
TEST_F(CheckRecordsTest, RecordCutShortIsCheckedAgain) {
  const THTMLFile& page = CheckedPage("index.html");
  records_.Load();
  records_.Write(list_, 1000);
  const std::string whole = ReadFileBytes(recordFile_);
  // The last value ends where the tag after it begins.
  const size_t complete = whole.find("</Err>") + 1;
  ASSERT_LT(complete, whole.size());
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(Escaped(whole.substr(0, cut)));
    WriteFileBytes(recordFile_, whole.substr(0, cut));
    TCheckRecords next(recordFile_);
    TFileList nextList(CheckerDataTree(), next);
    TFileListRow& row = nextList.Rows(
        nextList.AddRow(std::make_unique<THTMLFile>(page.FileName, CheckerDataTree())));
    next.Load();
    EXPECT_EQ(next.Restore(*row.Html(), row), cut >= complete);
    EXPECT_EQ(row.Html()->Title(), cut >= complete ? "My page" : "");
    EXPECT_EQ(row.Html()->SyntaxLevel, 9);
    if (cut != whole.find("My%20page")) continue;
    row.Html()->Check();
    next.Write(nextList, 1000);
    EXPECT_EQ(ReadFileBytes(recordFile_), whole);
  }
}

// Records of the older form carry a two-second stamp and no size.
TEST_F(CheckRecordsTest, RecordOfTheOlderFormIsCheckedAgainAndWrittenAnewInItsPlace) {
  const std::string path = PathOf("index.html");
  const std::string other = RecordText(PathOf("other.html"), StampLeaves({1, 1}), "", "", "", "9");
  WriteFileBytes(
      recordFile_,
      FilesText(RecordText(path, Leaf("Age", "1569666871"), "old", "", "Old", "0") + other));
  TFileListRow& row = list_.Rows(AddPage(list_, path, kPage));
  records_.Load();
  EXPECT_FALSE(records_.Restore(*row.Html(), row));
  row.Html()->Check();
  records_.Write(list_, 1000);
  EXPECT_EQ(ReadFileBytes(recordFile_),
            FilesText(RecordText(path, StampLeaves(row.Html()->CurrentAge()), "top%0D%0Asec1%0D%0A",
                                 "sub/page.html%0D%0A#top%0D%0A", "My%20page", "9") +
                      other));
}

// Needs a file system that tells letter case apart, or the second page would overwrite the first.
TEST_F(CheckRecordsTest, LetterCaseSeparatesRecords) {
  CheckedPage("page.html", kStrictDocTypeLine + "<title>lower</title><p>x</p>\n");
  CheckedPage("Page.html", kStrictDocTypeLine + "<title>upper</title><p>x</p>\n");
  records_.Load();
  records_.Write(list_, 1000);

  TCheckRecords next(recordFile_);
  TFileList nextList(CheckerDataTree(), next);
  next.Load();
  // The pages are added in the opposite order to the first run, so records matched by position or
  // without regard to case would swap the titles.
  for (const auto& [name, title] : {std::pair{"Page.html", "upper"}, {"page.html", "lower"}}) {
    TFileListRow& row =
        nextList.Rows(nextList.AddRow(std::make_unique<THTMLFile>(PathOf(name), CheckerDataTree())));
    ASSERT_TRUE(next.Restore(*row.Html(), row)) << name;
    EXPECT_EQ(row.Html()->Title(), title);
  }
}

TEST_F(CheckRecordsTest, ClearDeletesTheFileAndTheRecords) {
  CheckedPage("index.html");
  records_.Load();
  records_.Write(list_, 1000);
  ASSERT_TRUE(std::filesystem::exists(recordFile_));
  records_.Clear();
  EXPECT_FALSE(std::filesystem::exists(recordFile_));
  // The tree in memory has to be emptied along with the file, or a later Write would bring the old
  // records back.
  EXPECT_EQ(records_.RecordTree().Count(), 0);
}

// What stands at the record file's place but is no regular file stays.
TEST_F(CheckRecordsTest, ClearDeletesNothingButARegularFile) {
  const std::string folder = temp_.Path() + "/folder.lst", link = temp_.Path() + "/null.lst";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(std::filesystem::exists("/dev/null"));
  std::filesystem::create_symlink("/dev/null", link);
  for (const std::string& path : {folder, link}) {
    SCOPED_TRACE(path);
    TCheckRecords records(path);
    records.Clear();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(MaxRecordCountTest, ReadsTheSetting) {
  // Only a whole number that fits 32 bits is taken, and -1 passes through unchanged. Empty text,
  // trailing letters, a leading blank and 99999999999, which is above 2147483647, fall back to
  // 1000.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"2", 2},      {"0", 0},      {"-1", -1},   {"", 1000},
      {"abc", 1000}, {"12a", 1000}, {" 5", 1000}, {"99999999999", 1000}};
  for (const auto& [setting, count] : cases) EXPECT_EQ(MaxRecordCount(setting), count) << setting;
}

// A site checked, recorded, and restored by a second run: the restored pages
// give the link check what the checked ones gave, without positions.
TEST_F(CheckRecordsTest, RoundTripThroughTheRecordFile) {
  const std::string indexBytes =
      kStrictDocTypeLine +
      "<title>Index</title>\n<p><a name=\"top\" href=\"sub/page.html#sec\">1</a> "
      "<a href=\"sub/page.html#gone\">2</a> <a href=\"missing.html\">3</a> "
      "<a href=\"#top\">4</a></p>\n";
  const std::string subBytes = kStrictDocTypeLine +
                               "<title>Sub</title>\n<p><a name=\"sec\" href=\"../index.html\">"
                               "back</a><font>old</font></p>\n";
  // Its links resolve under its base, restored or checked.
  const std::string basedBytes = kStrictDocTypeLine +
                                 "<title>Based</title>\n<base href=\"../sub/\">\n"
                                 "<p><a href=\"page.html#sec\">1</a> <a href=\"gone.html\">2</a>"
                                 "</p>\n";
  // "#top" finds the top of an HTML5 page, restored or checked.
  const std::string html5Bytes =
      "<!DOCTYPE html>\n<title>Five</title>\n<p><a href=\"#top\">1</a>"
      "<a href=\"/root.html\">2</a></p>\n";
  const std::vector<std::pair<std::string, std::string>> site = {
      {PathOf("index.html"), indexBytes},
      {PathOf("sub/page.html"), subBytes},
      {PathOf("based/page.html"), basedBytes},
      {PathOf("five.html"), html5Bytes}};
  for (const auto& [path, bytes] : site) AddPage(list_, path, bytes);
  for (int32_t i = 0; i < list_.Count(); ++i) list_.Rows(i).Html()->Check();
  records_.Load();
  records_.Write(list_, 1000);

  TCheckRecords next(recordFile_);
  TFileList nextList(CheckerDataTree(), next);
  next.Load();
  for (const auto& [path, bytes] : site) {
    TFileListRow& row =
        nextList.Rows(nextList.AddRow(std::make_unique<THTMLFile>(path, CheckerDataTree())));
    EXPECT_TRUE(next.Restore(*row.Html(), row)) << path;
  }
  ASSERT_EQ(nextList.Count(), list_.Count());
  for (int32_t i = 0; i < list_.Count(); ++i) {
    THTMLFile& checked = *list_.Rows(i).Html();
    THTMLFile& restored = *nextList.Rows(i).Html();
    SCOPED_TRACE(checked.FileName);
    EXPECT_EQ(Values(restored.Anchors()), Values(checked.Anchors()));
    EXPECT_EQ(Values(restored.LocalLinks), Values(checked.LocalLinks));
    EXPECT_EQ(restored.Title(), checked.Title());
    EXPECT_EQ(restored.Base, checked.Base);
    EXPECT_EQ(restored.Html5, checked.Html5);
    EXPECT_EQ(restored.SyntaxLevel, checked.SyntaxLevel);
    EXPECT_EQ(restored.CheckedAge, checked.CheckedAge);

    checked.NewErrors();
    restored.NewErrors();
    EXPECT_EQ(restored.CheckLinks(nextList, true), checked.CheckLinks(list_, true));
    EXPECT_EQ(restored.Level, checked.Level);
    const THErrors& want = *checked.Errors();
    const THErrors& got = *restored.Errors();
    ASSERT_EQ(got.Count(), want.Count());
    for (int32_t m = 0; m < got.Count(); ++m) {
      EXPECT_EQ(got.Codes(m), want.Codes(m));
      EXPECT_EQ(got.Messages(m), want.Messages(m));
      EXPECT_EQ(got.Positions(m), 0);
      EXPECT_EQ(got.Lengths(m), 0);
    }
  }
  EXPECT_EQ(list_.Rows(0).Html()->Errors()->Count(), 2);  // #gone and missing.html
  EXPECT_EQ(list_.Rows(1).Html()->SyntaxLevel, 2);
  EXPECT_EQ(list_.Rows(2).Html()->Errors()->Count(), 1);  // gone.html
}

}  // namespace
}  // namespace tarvel
