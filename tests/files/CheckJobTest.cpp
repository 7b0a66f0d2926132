#include "files/CheckJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CheckerTestSupport.h"
#include "CheckJobSupport.h"
#include "TestSupport.h"

namespace tarvel {
namespace {

// Keeps a copy of what each row handed over says.
class RecordingSink : public TCheckSink {
 public:
  struct Message {
    std::string key;
    TTextPlace start, end;
    std::string startLine;
    bool operator==(const Message&) const = default;
  };
  struct Row {
    int32_t row;
    std::string path;
    std::vector<Message> messages;
    int32_t level;
    int32_t suppressed;
    std::string info;
  };

  void RowFinished(const TFinishedRow& row) override {
    Row& copy = rows.emplace_back(
        Row{row.row, row.item.Record->FileName, {}, row.level, row.suppressed, row.item.Info});
    for (const TReportedMessage& m : row.messages)
      copy.messages.push_back({std::string(m.def->key), m.start, m.end, std::string(m.startLine)});
  }

  std::vector<Row> rows;
};

void PrintTo(const RecordingSink::Message& m, std::ostream* os) {
  *os << "{" << m.key << " " << m.start.Line << ":" << m.start.Column << "-" << m.end.Line << ":"
      << m.end.Column << " \"" << m.startLine << "\"}";
}

TEST(CheckJobTest, HandsEveryRowOverInListOrderWithItsMessagesMerged) {
  TestFolder site;
  // The link message spans the quoted value.
  const std::string faulty = "<p>1 < 2 日本<a href=\"missing.html\">x</a> 3 < 4</p>";
  WriteFileBytes(site.Path() + "/index.html", kStrictDocTypeLine + "<title>t</title>\n" + faulty);
  std::vector<std::string> paths = {site.Path() + "/index.html", site.Path() + "/image.gif"};
  for (int i = 0; i < 6; ++i) {
    const std::string path = site.Path() + "/p" + std::to_string(i) + ".html";
    WriteFileBytes(path,
                   kStrictDocTypeLine + "<title>t</title>\n<p><a href=\"index.html\">x</a></p>");
    paths.push_back(path);
  }
  WriteFileBytes(site.Path() + "/image.gif", "GIF89a");

  TCheckJob job(InitSettingsTree(), "");
  job.Options.extras = {.spanEnds = true, .lines = true};
  RecordingSink sink;
  EXPECT_TRUE(RunCheckJob(job, paths, sink, 3));

  ASSERT_EQ(sink.rows.size(), paths.size());
  for (size_t i = 0; i < sink.rows.size(); ++i)
    EXPECT_EQ(sink.rows[i].row, static_cast<int32_t>(i));
  const auto index = std::find_if(sink.rows.begin(), sink.rows.end(), [](const auto& row) {
    return row.path.ends_with("/index.html");
  });
  ASSERT_NE(index, sink.rows.end());
  EXPECT_EQ(index->messages,
            (std::vector<RecordingSink::Message>{{"lt-in-text", {3, 6}, {3, 7}, faulty},
                                                 {"link-target-missing", {3, 20}, {3, 34}, faulty},
                                                 {"lt-in-text", {3, 43}, {3, 44}, faulty}}));
  for (const RecordingSink::Row& row : sink.rows) {
    if (&row == &*index) continue;
    EXPECT_TRUE(row.messages.empty()) << row.path;
  }
}

// Suppressed link messages are counted with the syntax ones, and a broken
// link whose message was suppressed does not mark the row.
TEST(CheckJobTest, SuppressedMessagesAreCountedAndLeaveTheLevelAndTheInformation) {
  TestFolder site;
  const std::string path = site.Path() + "/index.html";
  WriteFileBytes(path, kStrictDocTypeLine +
                           "<title>t</title>\n<p>1 < 2</p>\n"
                           "<!-- tarvel-disable-next-line link-target-missing -->\n"
                           "<p><a href=\"missing.html\">x</a><a href=\"gone.html\">y</a></p>\n");
  for (const bool suppressing : {false, true}) {
    TCheckJob job(InitSettingsTree(), "");
    if (suppressing) {
      EXPECT_TRUE(job.List().Suppression.Ignore("lt-in-text"));
    }
    job.List().AddFileList({path});
    TDataNode definitions("");
    definitions.SetText(TextResourceCheckers());
    job.AddDefinitions(definitions);
    TSilentProgress progress;
    RecordingSink sink;
    EXPECT_TRUE(job.Run(progress, sink, 1));
    ASSERT_EQ(sink.rows.size(), 1u);
    const RecordingSink::Row& row = sink.rows[0];
    EXPECT_EQ(row.suppressed, suppressing ? 3 : 2);
    EXPECT_EQ(row.messages.size(), suppressing ? 0u : 1u);
    EXPECT_EQ(row.level, suppressing ? 9 : 1);
    EXPECT_EQ(row.info, "");
  }
}

}  // namespace
}  // namespace tarvel
