#include "files/CheckRun.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "defs/TextResources.h"
#include "files/CheckRecords.h"
#include "files/FilesMessages.h"
#include "files/HHtmlFile.h"

#include "CheckerTestSupport.h"
#include "TestSupport.h"

namespace tarvel {
namespace {

// Records what a pass shows and cancels once `cancelAfter` steps have been
// taken (never when negative).
class RecordingProgress : public TProgress {
 public:
  void Begin(std::string_view what, std::string_view, int32_t first, int32_t last) override {
    passes.push_back(std::string(what) + " " + std::to_string(first) + ".." + std::to_string(last));
  }
  void Step(int32_t index, int32_t) override {
    steps.push_back(index);
    ++taken;
  }
  void Finished(int32_t done) override { finished.push_back(done); }
  bool CancelRequested() override { return cancelAfter >= 0 && taken >= cancelAfter; }
  void End() override {}

  std::vector<std::string> passes;
  std::vector<int32_t> steps;
  std::vector<int32_t> finished;
  int32_t taken = 0;
  int32_t cancelAfter = -1;
};

TEST(ShowProgressParallelTest, EveryIndexRunsOnceAndCancellingOrAFailureStopsTheHandingOut) {
  for (int32_t jobs : {1, 2, 4}) {
    SCOPED_TRACE(jobs);
    RecordingProgress progress;
    std::mutex mutex;
    std::vector<int32_t> ran;
    const auto record = [&](int32_t index) {
      const std::lock_guard lock(mutex);
      ran.push_back(index);
    };
    EXPECT_EQ(ShowProgressParallel(progress, "p", "t", 40, 3, record, jobs), 40);
    std::sort(ran.begin(), ran.end());
    std::vector<int32_t> all(38);
    std::iota(all.begin(), all.end(), 3);
    EXPECT_EQ(ran, all);
    // The steps finished are counted one by one, up to every step.
    std::vector<int32_t> counts(38);
    std::iota(counts.begin(), counts.end(), 1);
    EXPECT_EQ(progress.finished, counts);

    // Each thread sees the cancel at its next turn; what it took runs whole.
    RecordingProgress cancelling;
    cancelling.cancelAfter = 5;
    ran.clear();
    const int32_t returned = ShowProgressParallel(cancelling, "p", "t", 40, 3, record, jobs);
    EXPECT_EQ(static_cast<int32_t>(ran.size()), returned - 2);
    EXPECT_GE(ran.size(), 5u);
    EXPECT_LE(static_cast<int32_t>(ran.size()), 5 + jobs - 1);

    const auto failAtTen = [&](int32_t index) {
      if (index == 10) throw std::runtime_error("step failed");
      record(index);
    };
    EXPECT_THROW(ShowProgressParallel(progress, "p", "t", 40, 3, failAtTen, jobs),
                 std::runtime_error);
  }
}

// No thread can get a stack of 2^62 bytes, more than the address space, so
// every thread a pass asks for is refused while this lives.
class RefusedThreads {
 public:
  // The default attributes belong to the whole process, so the old ones are saved first and put
  // back by the destructor; otherwise later tests could not start threads either.
  RefusedThreads() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t{1} << 62);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~RefusedThreads() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  pthread_attr_t saved_;
};

TEST(ShowProgressParallelTest, WithoutThreadsTheCallingThreadTakesEveryStep) {
  RecordingProgress progress;
  std::vector<int32_t> ran;
  {
    const RefusedThreads refused;
    // Proves that the refusal works here; without it the next check could pass with real threads.
    // The join keeps a thread that did start from ending the process when it is destroyed.
    ASSERT_THROW(std::thread([] {}).join(), std::system_error);
    EXPECT_EQ(ShowProgressParallel(
                  progress, "p", "t", 9, 0, [&](int32_t index) { ran.push_back(index); }, 4),
              9);
  }
  // No lock and no sort are needed: every step ran on the calling thread, so the indexes arrive in
  // ascending order.
  EXPECT_EQ(ran, std::vector<int32_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Closes a paragraph that `body` must have left open, so each body has to open a p element and not
// close it.
std::string PageText(const std::string& title, const std::string& body) {
  return kStrictDocTypeLine + "<title>" + title + "</title>\n" + body + "</p>\n";
}

class CheckRunTest : public ::testing::Test {
 protected:
  // Uses temp_ and then records_, which works because members are built in the order of their
  // declaration: temp_, records_, list_.
  CheckRunTest() : records_(temp_.Path() + "/records.lst"), list_(CheckerDataTree(), records_) {
    list_.OnStatus = [this](const std::string& text) { statuses_.push_back(text); };
  }

  // Writes a page (or any file) and adds it as a row; sort with Sort().
  void Add(const std::string& name, const std::string& bytes) {
    const std::string path = temp_.Path() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, bytes);
    if (name.ends_with(".html"))
      list_.AddRow(std::make_unique<THTMLFile>(path, CheckerDataTree()));
    else if (name.ends_with(".css") || name.ends_with(".CSS") || name.ends_with(".txt"))
      list_.AddRow(std::make_unique<THTextFile>(path));
    else
      list_.AddRow(std::make_unique<THImageFile>(path));
  }

  // Looks a row up by name because sorting moves rows. An unknown name throws, which fails the
  // test instead of checking a wrong row.
  const TFileListRow& Row(const std::string& name) const {
    for (int32_t i = 0; i < list_.Count(); ++i)
      if (list_.Rows(i).Record->FileName == temp_.Path() + "/" + name) return list_.Rows(i);
    throw std::out_of_range(name);
  }

  TestFolder temp_;
  TCheckRecords records_;
  TFileList list_;
  RecordingProgress progress_;
  std::vector<std::string> statuses_;
};

TEST_F(CheckRunTest, SyntaxPassThenLinkPassShowLevelsTitlesAndBrokenLinks) {
  Add("index.html", PageText("Top",
                             "<p id=\"top\"><a href=\"sub/page.html#s\">a</a>"
                             "<a href=\"missing.html\">b</a><img src=\"logo.gif\" alt=\"\">"));
  Add("sub/page.html", PageText("Sub", "<p id=\"s\"><a href=\"../index.html#top\">up</a>"));
  Add("plain.html", "just words, no markup at all\n");
  Add("logo.gif", "GIF89a");
  list_.Sort();
  TCheckRun run(list_, progress_);
  EXPECT_TRUE(run.Execute());

  EXPECT_EQ(progress_.passes,
            (std::vector<std::string>{"構文チェック中 0..2", "リンクチェック中 0..2"}));
  EXPECT_EQ(statuses_.front(), "構文チェッカ起動中");
  EXPECT_EQ(statuses_.back(), "チェック終了");

  EXPECT_EQ(Row("index.html").Icon, riLevel2);  // 2701 for missing.html
  EXPECT_EQ(Row("index.html").Title, "Top");
  EXPECT_EQ(Row("index.html").Info, "リンク切れあり");
  EXPECT_EQ(Row("sub/page.html").Icon, riNoMessage);
  EXPECT_EQ(Row("sub/page.html").Info, "");
  EXPECT_EQ(Row("plain.html").Icon, riLevel0);  // not an HTML document: no link step
  EXPECT_EQ(Row("logo.gif").Icon, riImage);

  // Only the results stay: tree, tree builder and text are gone; the link
  // messages of the last pass are kept.
  const THTMLFile& index = *Row("index.html").Html();
  EXPECT_EQ(index.Root(), nullptr);
  EXPECT_EQ(index.Parser(), nullptr);
  EXPECT_EQ(index.State(), THTextFileState::NotLoaded);
  EXPECT_TRUE(index.Links().empty());
  EXPECT_TRUE(index.IdNames().empty());
  EXPECT_EQ(index.LocalLinks.size(), 3u);
  EXPECT_TRUE(index.HasAnchor("top"));
  ASSERT_NE(index.Errors(), nullptr);
  ASSERT_EQ(index.Errors()->Count(), 1);
  EXPECT_EQ(index.Errors()->Codes(0), 2701);
  EXPECT_EQ(index.Errors()->Positions(0), 0);  // the list check gives no positions
}

TEST_F(CheckRunTest, BothPassesOnSeveralThreadsGiveEveryRowItsOwnResult) {
  // Page i links to the anchor of page i + 1; every fifth link names an
  // anchor that is not there.
  constexpr int32_t kPages = 40;
  // Starting at 100 gives every name three digits, so name order equals number order.
  const auto name = [](int32_t i) { return "p" + std::to_string(100 + i) + ".html"; };
  for (int32_t i = 0; i < kPages; ++i) {
    // Pages 0, 5, ... 35 get a broken link, 8 of 40, so a result written to a neighbour's row
    // would show. The last page links back to the first.
    const std::string anchor = i % 5 == 0 ? "none" : "a";
    Add(name(i), PageText("T", "<p id=\"a\"><a href=\"" + name((i + 1) % kPages) + "#" + anchor +
                                   "\">next</a>"));
  }
  list_.Sort();
  TCheckRun run(list_, progress_);
  std::mutex linkedMutex;
  std::vector<int32_t> linked;
  // May be called from several threads at once, hence the lock.
  run.OnLinkStepDone = [&](int32_t row) {
    const std::lock_guard lock(linkedMutex);
    linked.push_back(row);
  };
  EXPECT_TRUE(run.Execute(3));

  std::sort(linked.begin(), linked.end());
  std::vector<int32_t> everyRow(kPages);
  std::iota(everyRow.begin(), everyRow.end(), 0);
  EXPECT_EQ(linked, everyRow);
  for (int32_t i = 0; i < kPages; ++i) {
    SCOPED_TRACE(name(i));
    EXPECT_EQ(Row(name(i)).Icon, i % 5 == 0 ? riLevel2 : riNoMessage);
    EXPECT_EQ(Row(name(i)).Info, i % 5 == 0 ? "リンク切れあり" : "");
  }
}

TEST_F(CheckRunTest, AListWithoutPagesShowsOnlyTheStartAndTheEnd) {
  Add("logo.gif", "GIF89a");
  TCheckRun run(list_, progress_);
  EXPECT_TRUE(run.Execute());
  EXPECT_TRUE(progress_.passes.empty());
  EXPECT_EQ(statuses_, (std::vector<std::string>{"構文チェッカ起動中", "チェック終了"}));
}

TEST_F(CheckRunTest, CancellingFinishesTheStepAndSkipsTheRest) {
  for (int i = 0; i < 10; ++i) Add("p" + std::to_string(i) + ".html", PageText("P", "<p>x"));
  list_.Sort();
  progress_.cancelAfter = 3;
  TCheckRun run(list_, progress_);
  EXPECT_FALSE(run.Execute());
  EXPECT_TRUE(run.Interrupted);
  EXPECT_EQ(progress_.passes.size(), 1u);  // no link pass
  EXPECT_EQ(statuses_.back(), "構文チェックは中断されました");
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(list_.Rows(i).Icon, i < 3 ? riNoMessage : riHTML) << i;
}

// However many threads and pages: a cancel while the last pages are in
// progress (each of them the first page of its thread) lets them finish and
// still interrupts the run.
TEST_F(CheckRunTest, ACancelDuringTheLastPagesInterruptsTheRun) {
  for (int i = 0; i < 10; ++i) Add("p" + std::to_string(i) + ".html", PageText("P", "<p>x"));
  list_.Sort();
  for (const auto& [pages, jobs] : {std::pair{1, 1}, {10, 1}, {10, 16}}) {
    SCOPED_TRACE(std::to_string(pages) + " pages, " + std::to_string(jobs) + " jobs");
    RecordingProgress progress;
    progress.cancelAfter = pages;  // once the last page is taken
    TFileList list(CheckerDataTree(), records_);
    for (int32_t i = 0; i < pages; ++i)
      list.AddRow(std::make_unique<THTMLFile>(list_.Rows(i).Record->FileName, CheckerDataTree()));
    TCheckRun run(list, progress);
    EXPECT_FALSE(run.Execute(jobs));
    EXPECT_EQ(progress.passes.size(), 1u);  // no link pass
    for (int32_t i = 0; i < pages; ++i) EXPECT_EQ(list.Rows(i).Icon, riNoMessage) << i;
  }
}

TEST_F(CheckRunTest, SkipLeavesCheckedPagesButLinkChecksThem) {
  Add("a.html", PageText("A", "<p><a href=\"b.html#gone\">b</a>"));
  Add("b.html", PageText("B", "<p id=\"here\">x"));
  list_.Sort();
  TCheckRun run(list_, progress_);
  run.Execute();
  EXPECT_EQ(Row("a.html").Icon, riLevel2);

  // A changed file is not looked at again while its result counts as valid.
  WriteFileBytes(temp_.Path() + "/b.html", PageText("B", "<p id=\"gone\">x"));
  // Assigned in place, so `run` goes on reporting to the same object, now with empty records.
  progress_ = RecordingProgress();
  run.Execute();
  // Both passes still step over both rows. b.html is not read again, so its old anchors stand and
  // the link to #gone stays broken.
  EXPECT_EQ(progress_.steps, (std::vector<int32_t>{0, 1, 0, 1}));
  EXPECT_EQ(Row("a.html").Icon, riLevel2);

  // Drops the stored results, so the next run reads b.html afresh and finds the new anchor.
  run.ClearChk();
  EXPECT_EQ(Row("a.html").Icon, riHTML);
  EXPECT_EQ(Row("a.html").Title, "");
  EXPECT_EQ(Row("a.html").Info, "");
  EXPECT_FALSE(Row("a.html").Html()->Checked());
  run.Execute();
  EXPECT_EQ(Row("a.html").Icon, riNoMessage);
  EXPECT_EQ(Row("a.html").Info, "");
}

TEST_F(CheckRunTest, WithoutTheLinkPassTheInformationColumnStays) {
  Add("a.html", PageText("A", "<p><a href=\"nowhere.html\">b</a>"));
  TCheckRun run(list_, progress_);
  run.Execute();
  EXPECT_EQ(Row("a.html").Info, "リンク切れあり");
  run.ChkLinks = false;
  // Without this the page would count as checked and the syntax pass would leave its icon alone.
  run.ChkSkip = false;
  run.Execute();
  EXPECT_EQ(Row("a.html").Info, "リンク切れあり");
  // The new syntax result replaces the icon, while the information text is the link pass's to
  // change and keeps its old value.
  EXPECT_EQ(Row("a.html").Icon, riNoMessage);
}

// The link pass checks the addresses in every .css row, in any letter case,
// as a page's links: relative to the sheet, "/" from the site root in site
// mode only, fragments and comments left out; its targets are linked.
TEST_F(CheckRunTest, StyleSheetRowsHaveTheirAddressesChecked) {
  Add("index.html", PageText("Top", "<p><a href=\"css/a.css\">css</a>"));
  Add("css/a.css",
      "@import \"b.CSS\";\nh1 { background: url(../img/ok.png#frag) }\n"
      "p { background: url('gone.png') }\n/* url(commented.png) */\n");
  Add("css/b.CSS",
      "div { background: url(/img/root.png) }\nli { list-style: url(../img/only.png) }\n");
  Add("css/sjis.css", "em { background: url(\"../img/\x89\xe6\x91\x9c.png\") }\n");
  Add("notes.txt", "url(nothing.png)\n");
  Add("img/ok.png", "png");
  Add("img/only.png", "png");
  Add("img/\xe7\x94\xbb\xe5\x83\x8f.png", "png");
  list_.Sort();
  std::map<std::string, std::vector<std::string>> found;  // sheet -> code and value marked
  TCheckRun run(list_, progress_);
  run.LinkPositions = true;
  run.ShowOrphans = true;
  run.OnSheetChecked = [&](int32_t row, const THErrors& messages, const std::string& text) {
    std::vector<std::string>& marked = found[std::string(list_.Rows(row).Record->Name())];
    for (int32_t i = 0; i < messages.Count(); ++i)
      marked.push_back(std::to_string(messages.Codes(i)) + " " +
                       text.substr(static_cast<size_t>(messages.Positions(i)),
                                   static_cast<size_t>(messages.Lengths(i))));
  };
  struct Case {
    bool siteMode;
    std::vector<std::string> ofA, ofB;
    int32_t iconOfB;
  };
  for (const Case& c : {Case{false, {"2701 gone.png"}, {}, riNoMessage},
                        Case{true, {"2701 gone.png"}, {"2701 /img/root.png"}, riLevel2}}) {
    SCOPED_TRACE(c.siteMode ? "site" : "files");
    if (c.siteMode) list_.Sites.Add(temp_.Path(), SplitIndexFiles(""));
    found.clear();
    ASSERT_TRUE(run.Execute());
    EXPECT_EQ(found["a.css"], c.ofA);
    EXPECT_EQ(found["b.CSS"], c.ofB);
    EXPECT_EQ(found["sjis.css"], std::vector<std::string>{});
    EXPECT_EQ(found.count("notes.txt"), 0u);
    EXPECT_EQ(Row("css/a.css").Icon, riLevel2);
    EXPECT_EQ(Row("css/a.css").Info, "リンク切れあり");
    EXPECT_EQ(Row("css/b.CSS").Icon, c.iconOfB);
    EXPECT_EQ(Row("css/sjis.css").Icon, riNoMessage);
    EXPECT_EQ(Row("notes.txt").Icon, riText);
    // Linked from a sheet only, or not at all.
    EXPECT_EQ(Row("img/only.png").Info, "");
    EXPECT_EQ(Row("img/ok.png").Info, "");
    EXPECT_EQ(Row("img/\xe7\x94\xbb\xe5\x83\x8f.png").Info, "");
    EXPECT_EQ(Row("notes.txt").Info, "リンクされていません");
    EXPECT_EQ(Row("css/a.css").Record->Linked(), true);
  }
}

TEST_F(CheckRunTest, AVanishedPageFailsAndIsTriedAgainNextRun) {
  Add("gone.html", PageText("Gone", "<p>x"));
  Add("here.html", PageText("Here", "<p><a href=\"gone.html\">g</a>"));
  list_.Sort();
  // The file has to exist while the row is added and sorted; it goes missing only before the
  // check.
  std::filesystem::remove(temp_.Path() + "/gone.html");
  TCheckRun run(list_, progress_);
  std::vector<std::string> failures;
  run.OnPageFailed = [&failures](int32_t, THTMLFile&, const std::exception& failure) {
    failures.push_back(failure.what());
  };
  run.Execute();
  EXPECT_EQ(failures, (std::vector<std::string>{"ファイルが存在しません"}));
  EXPECT_EQ(Row("gone.html").Icon, riLevel0);
  EXPECT_EQ(Row("here.html").Icon, riNoMessage);  // still listed, so not broken
  EXPECT_EQ(Row("gone.html").Html()->State(), THTextFileState::NotLoaded);

  WriteFileBytes(temp_.Path() + "/gone.html", PageText("Back", "<p>x"));
  // Skipping is still on, so this shows that a failed page does not count as checked.
  run.Execute();
  EXPECT_EQ(Row("gone.html").Icon, riNoMessage);
  EXPECT_EQ(Row("gone.html").Title, "Back");
}

TEST_F(CheckRunTest, ParallelSyntaxPassGivesTheSameResults) {
  for (int i = 0; i < 40; ++i) {
    const std::string next = "p" + std::to_string((i + 1) % 40) + ".html";
    // Mixes three kinds of page. Page i % 3 == 0 links to #a on the next page, which has it,
    // except p39: its next page is p0, which has no such anchor.
    const std::string body = i % 3 == 0   ? "<p><a href=\"" + next + "#a\">n</a><font>x</font>"
                             : i % 3 == 1 ? "<p id=\"a\"><a href=\"" + next + "\">n</a>"
                                          : "<p><b>unclosed <a href=\"nowhere.html\">x</a>";
    Add("p" + std::to_string(i) + ".html", PageText("P" + std::to_string(i), body));
  }
  list_.Sort();
  // Turns each row into one comparable string. Each row must be a page that has been checked,
  // since Html() and Errors() are used without a test for null.
  const auto snapshot = [this] {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list_.Count(); ++i) {
      const TFileListRow& row = list_.Rows(i);
      rows.push_back(std::to_string(row.Icon) + row.Title + row.Info + "|" +
                     std::to_string(row.Html()->SyntaxLevel) + "|" +
                     std::to_string(row.Html()->Errors()->Count()));
    }
    return rows;
  };
  TCheckRun run(list_, progress_);
  // With skipping on, the second run would keep the first run's results and the comparison would
  // prove nothing.
  run.ChkSkip = false;
  run.Execute(1);
  const std::vector<std::string> serial = snapshot();
  run.Execute(4);
  EXPECT_EQ(snapshot(), serial);
}

TEST_F(CheckRunTest, TheOpenPageKeepsItsTreeAndLinkMessagesWithPositions) {
  Add("open.html", PageText("Open", "<p><a href=\"missing.html\">m</a>"));
  TCheckRun run(list_, progress_);
  // Unlike Execute, this leaves the tree and text loaded, so the link message can point at its
  // place in the source.
  run.ExecuteOnPage(0);
  const THTMLFile& page = *list_.Rows(0).Html();
  EXPECT_NE(page.Root(), nullptr);
  ASSERT_NE(page.Errors(), nullptr);
  ASSERT_EQ(page.Errors()->Count(), 1);
  // The position and length cover the attribute value with its quotes, where a list check would
  // give position 0.
  EXPECT_EQ(page.Page.Text->substr(page.Errors()->Positions(0), page.Errors()->Lengths(0)),
            "\"missing.html\"");
  EXPECT_EQ(list_.Rows(0).Icon, riLevel2);
  EXPECT_EQ(list_.Rows(0).Info, "リンク切れあり");
  EXPECT_TRUE(progress_.passes.empty());
  EXPECT_EQ(statuses_.back(), "チェック終了");
}

}  // namespace
}  // namespace tarvel
