// Runs the built tarvel-check on small sites in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CheckerTestSupport.h"
#include "TarvelVersion.h"
#include "TestSupport.h"
#include "files/CharCode.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

using namespace std::string_view_literals;

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs the checker in `folder` with `arguments` (shell words, redirections
// too), after the shell command `before` when given (run in `folder`) and
// behind the command `runAs` (such as setpriv) when given.
Result RunChecker(const std::string& folder, const std::string& arguments,
                  const std::string& before = "", const std::string& runAs = "") {
  const TestFolder errFolder;
  const std::string errFile = errFolder.Path() + "/stderr";
  const std::string command = "cd '" + folder + "' && " + before + " " + runAs + " '" +
                              TARVEL_CHECK_PATH "' " + arguments + " 2>'" + errFile + "'";
  Result result{-1, "", ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFileBytes(errFile);
  return result;
}

// Standard error without the summary line that ends every run.
std::string WithoutSummary(const std::string& err) {
  const size_t summary = err.rfind("tarvel-check: ページ: ");
  return summary == std::string::npos ? err : err.substr(0, summary);
}

class TarvelCheckTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = temp_.Path() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
  }
  TestFolder temp_;
};

TEST_F(TarvelCheckTest, OptionsAndExitStatus) {
  Write("site/index.html",
        kStrictDocTypeLine + "<title>i</title><p><a href=\"sub/a%20b.html#s\">a</a></p>\n");
  Write("site/sub/a b.html",
        kStrictDocTypeLine + "<title>a</title><p id=\"s\"><a href=\"x.html\">x</a></p>\n");
  Write("site/sub/x.html", kStrictDocTypeLine + "<title>x</title><ul><li>one</ul>\n");
  Write("site/old.bak", "ignored");
  Write("only-htm.ini", "[Exts]\nHTML=htm\n");
  Write("omit-li.ini", "[HTML401]\nEndTag=1\nElements=Li;\n");
  // Pages that cannot be read as text fail the run, however early they are
  // loaded.
  Write("bad/a.html", kStrictDocTypeLine + "<title>a</title><p>a</p>\n");
  Write("bad/b.html", std::string("bin\0ary", 7));
  const std::string version = "tarvel-check " + std::string(kTarvelVersion) + "\n";
  const struct {
    const char* arguments;
    int status;
    const char* output;  // how standard output begins
  } cases[] = {
      {"site/index.html 'site/sub/a b.html'", 1,
       "site/sub/a b.html:2:35: 2701 参照先のファイルがリストにありません - \"x.html\"\n"},
      {"--jobs 3 site", 0, ""},
      {"--jobs 100000 site", 0, ""},
      {"--no-links site/index.html", 0, ""},
      {"--report-omitted=li,p site/sub/x.html", 0, "site/sub/x.html:2:"},
      // Element names in any case, from the option or the settings file.
      {"--report-omitted=P,LI site/sub/x.html", 0, "site/sub/x.html:2:"},
      {"--settings omit-li.ini site/sub/x.html", 0, "site/sub/x.html:2:"},
      // A file listed by two arguments is shown as the first one names it.
      {"--report-omitted=li ./site/sub/x.html site/", 0, "./site/sub/x.html:2:"},
      {"--report-omitted=li site/ ./site/sub/x.html", 0, "site/sub/x.html:2:"},
      {"--settings only-htm.ini --format=json site/sub/x.html", 0,
       "{\"files\":[{\"path\":\"site/sub/x.html\",\"kind\":4,\"icon\":3,"},
      {"--format=xml site", 2, ""},
      {"--jobs 0 site", 2, ""},
      {"--records", 2, ""},
      {"", 2, ""},
      {"site/missing.html site", 2, ""},
      {"--settings nowhere.ini site", 2, ""},
      {"bad", 2, ""},
      {"--jobs 1 bad", 2, ""},
      // The version alone: the paths are not checked.
      {"--version", 0, version.c_str()},
      {"bad --version", 0, version.c_str()},
      // An explanation by key or code; a code two rows share explains both.
      {"--explain end-tag-missing", 0, "1212 end-tag-missing (レベル1: 構文の誤り)\n"},
      {"--explain 1212", 0, "1212 end-tag-missing (レベル1: 構文の誤り)\n"},
      {"--explain=2621", 0, "2621 child-not-allowed"},
      {"--explain no-such-key", 2, ""},
      {"--explain 99", 2, ""},
      {"--explain=", 2, ""},
  };
  for (const auto& c : cases) {
    const Result result = RunChecker(temp_.Path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments;
    EXPECT_TRUE(result.out.starts_with(c.output)) << c.arguments << "\n" << result.out;
  }
}

// A page with a syntax error and a broken link, and a notice-only page.
TEST_F(TarvelCheckTest, SuppressionDecidesWhatIsReportedAndTheExitStatus) {
  const std::string faulty =
      kStrictDocTypeLine + "<title>a</title>\n<p>1 < 2</p>\n<p><a href=\"gone.html\">x</a></p>\n";
  const std::string notice = "<title>b</title><p>b</p>\n";
  for (const char* folder : {"site", "own", "parent/sub", "damaged", "inline"}) {
    Write(std::string(folder) + "/a.html", faulty);
    Write(std::string(folder) + "/b.html", notice);
  }
  Write("own/.tarvel.ini", "[ignore]\na.html=1001,link-target-missing\n");
  Write("parent/.tarvel.ini", "[ignore]\nsub/?.html=lt-in-text\n**/a.html=2701\n");
  Write("damaged/.tarvel.ini", "[ignore]\n*.html=lt-in-text,not-a-key\n");
  Write("inline/a.html", "<!-- tarvel-disable link-target-missing -->\n" + faulty +
                             "<!-- tarvel-disable-next-line -->\n<p>3 < 4</p>\n");
  const struct {
    const char* arguments;
    int status;
    std::vector<const char*> reported;  // codes, in order
  } cases[] = {
      {"site", 1, {"1001", "2701", "3129", "3152"}},
      {"--ignore 1001 --ignore=link-target-missing site", 0, {"3129", "3152"}},
      {"--ignore lt-in-text site", 1, {"2701", "3129", "3152"}},
      {"--ignore 3129 --ignore checked-as site/b.html", 0, {}},
      {"--ignore no-such-key site", 2, {}},
      {"own", 0, {"3129", "3152"}},
      {"parent/sub", 0, {"3129", "3152"}},
      {"damaged", 2, {"1001", "2701", "3129", "3152"}},
      {"inline/a.html", 1, {"1001"}},
  };
  for (const auto& c : cases) {
    const Result result = RunChecker(temp_.Path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
    std::vector<std::string> codes;
    for (const std::string& line : TextLines(result.out)) {
      const size_t code = line.find(": ", line.rfind(".html:")) + 2;
      codes.push_back(line.substr(code, 4));
    }
    EXPECT_EQ(codes, std::vector<std::string>(c.reported.begin(), c.reported.end())) << c.arguments;
  }
  const Result damaged = RunChecker(temp_.Path(), "damaged");
  EXPECT_NE(damaged.err.find("damaged/.tarvel.ini: "), std::string::npos) << damaged.err;
  // The summary counts what was suppressed.
  const Result ignored = RunChecker(temp_.Path(), "--ignore 1001 --ignore 2701 site");
  EXPECT_NE(ignored.err.find("抑制: 2、"), std::string::npos) << ignored.err;
}

// A record keeps the level left after suppression: it stands for the page
// only under the rules it was made with.
TEST_F(TarvelCheckTest, ARecordMadeUnderOtherSuppressionIsNotRestored) {
  Write("site/a.html", kStrictDocTypeLine + "<title>a</title>\n<p>1 < 2</p>\n");
  const struct {
    const char* arguments;
    int status;
    bool restored;
  } runs[] = {
      {"--records r.lst --ignore 1001 site", 0, false},
      {"--records r.lst --ignore 1001 site", 0, true},
      {"--records r.lst site", 1, false},
      {"--records r.lst site", 1, true},
      {"--records r.lst --ignore lt-in-text site", 0, false},
  };
  for (const auto& run : runs) {
    const Result result = RunChecker(temp_.Path(), run.arguments);
    EXPECT_EQ(result.status, run.status) << run.arguments << "\n" << result.err;
    // A restored page shows no syntax message; a checked one shows its 1001.
    EXPECT_EQ(result.out.find("1001") != std::string::npos, run.status == 1 && !run.restored)
        << run.arguments << "\n"
        << result.out;
  }
}

TEST_F(TarvelCheckTest, ABaselineKeepsOldFindingsOutOfTheReportAndTheExitStatus) {
  const std::string head = kStrictDocTypeLine + "<title>a</title>\n";
  const std::string twice = "<p>1 < 2</p>\n<p>1 < 2</p>\n";
  Write("site/a.html", head + twice + "<p><font>x</font></p>\n");
  Write("site/b.html", head + "<p>b</p>\n");
  const Result taken = RunChecker(temp_.Path(), "--write-baseline ci/base.txt site", "mkdir ci &&");
  EXPECT_EQ(taken.status, 1) << taken.err;
  EXPECT_EQ(TextLines(taken.out).size(), 3u) << taken.out;
  EXPECT_TRUE(ReadFileBytes(temp_.Path() + "/ci/base.txt").starts_with("tarvel-baseline 1\n"));
  // What the baseline absorbs is counted as suppressed.
  const Result absorbed = RunChecker(temp_.Path(), "--baseline ci/base.txt site");
  EXPECT_NE(absorbed.err.find("抑制: 3、"), std::string::npos) << absorbed.err;

  const struct {
    const char* name;
    std::string page;
    int status;
    std::vector<const char*> reported;  // line:column: code
  } cases[] = {
      {"unchanged", head + twice + "<p><font>x</font></p>\n", 0, {}},
      {"a line inserted above", head + "<p>new</p>\n" + twice + "<p><font>x</font></p>\n", 0, {}},
      {"the finding's line changed", head + twice + "<p><font>y</font></p>\n", 1, {"5:5: 2601"}},
      {"one more of a pair",
       head + twice + "<p>1 < 2</p>\n<p><font>x</font></p>\n",
       1,
       {"5:6: 1001"}},
  };
  for (const auto& c : cases) {
    Write("site/a.html", c.page);
    const Result result = RunChecker(temp_.Path(), "--records r.lst --baseline ci/base.txt site");
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
    std::vector<std::string> reported;
    for (const std::string& line : TextLines(result.out))
      reported.push_back(line.substr(std::string("site/a.html:").size(), 9));
    EXPECT_EQ(reported, std::vector<std::string>(c.reported.begin(), c.reported.end())) << c.name;
  }

  for (const char* text : {"", "tarvel-baseline 1\n1 lt-in-text zz a.html\n"}) {
    Write("ci/base.txt", text);
    const Result damaged = RunChecker(temp_.Path(), "--baseline ci/base.txt site");
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(TextLines(damaged.err).size(), 1u) << damaged.err;
  }
  EXPECT_EQ(RunChecker(temp_.Path(), "--baseline ci/none.txt site").status, 2);
}

// The report's links of a page are its local links, which the record keeps
// for the link pass, with the others put back in their places.
TEST_F(TarvelCheckTest, JsonListsEveryLinkOfAPageInItsOrder) {
  Write("site/index.html", kStrictDocTypeLine +
                               "<title>i</title><p><a href=\"http://example.com/\">1</a>"
                               "<a href=\"a.html#s\">2</a><a href=\"/cgi-bin/q?x\">3</a>"
                               "<a href=\"a.html\">4</a><a href=\"mailto:a@b\">5</a></p>\n");
  Write("site/a.html", kStrictDocTypeLine + "<title>a</title><p id=\"s\">a</p>\n");
  const Result result = RunChecker(temp_.Path(), "--format=json --jobs 2 site");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find(R"("localLinks":["a.html#s","/cgi-bin/q?x","a.html"])"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(R"("links":["http://example.com/","a.html#s","/cgi-bin/q?x",)"
                            R"("a.html","mailto:a@b"])"),
            std::string::npos)
      << result.out;
}

// The part of the JSON report about the file at `path`.
std::string JsonEntry(const std::string& out, const std::string& path) {
  const size_t start = out.find("{\"path\":\"" + path + "\"");
  if (start == std::string::npos) return {};
  return out.substr(start, out.find("{\"path\":", start + 1) - start);
}

// Pages that are valid by the document type they declare, and two that are
// not, as real sites write them: each with the message codes it must get and
// those it got before their rules were mended.
TEST_F(TarvelCheckTest, PagesAsRealSitesWriteThemGetTheRightVerdicts) {
  const std::string strict = kStrictDocTypeLine;
  const std::string loose =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
      "\"http://www.w3.org/TR/html4/loose.dtd\">\n";
  const std::string xhtml =
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>";
  std::string notHtml;
  for (int i = 0; i < 600; ++i) notHtml += "x > y\n";
  const struct {
    std::string name, bytes;
    std::vector<int> after, before;
    int level;
  } cases[] = {
      {"xhtml-https.html",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"https://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
       "<body><p>x</p></body></html>\n",
       {},
       {1122},
       9},
      // Checked by its own Strict rules, which refuse center.
      {"comment-first.html",
       "<!-- made by hand -->\n" + strict +
           "<html><head><title>t</title></head><body><center>x</center></body></html>\n",
       {2601},
       {1127, 3152},
       2},
      {"omitted-ends.html",
       strict + "<html><head><title>t</title></head><body><p>x\n",
       {},
       {1212},
       9},
      {"valuetype.html",
       xhtml + "<div><object><param name=\"a\" value=\"b\" valuetype=\"data\" /></object></div>"
               "</body></html>\n",
       {},
       {2612},
       9},
      {"underscore-id.html", xhtml + "<p id=\"_top\">x</p></body></html>\n", {}, {2612}, 9},
      {"colour.html",
       loose + "<html><head><title>t</title></head><body bgcolor=\"Redish\" text=\"blue!\">"
               "<p>x</p></body></html>\n",
       {2612},
       {},
       2},
      {"c++.html",
       strict + "<html><head><title>t</title></head><body><p><a href=\"c++.html\">c</a></p>"
                "</body></html>\n",
       {},
       {2701},
       9},
      {"not-html.html", notHtml, {911}, {}, 0},
  };
  for (const auto& c : cases) Write("site/" + c.name, c.bytes);
  const Result result = RunChecker(temp_.Path(), "--format=json site");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = JsonEntry(result.out, "site/" + c.name);
    ASSERT_FALSE(entry.empty());
    for (const int code : c.after)
      EXPECT_NE(entry.find("\"code\":" + std::to_string(code) + ","), std::string::npos) << entry;
    for (const int code : c.before)
      EXPECT_EQ(entry.find("\"code\":" + std::to_string(code) + ","), std::string::npos) << entry;
    EXPECT_NE(entry.find("\"level\":" + std::to_string(c.level) + ","), std::string::npos)
        << entry.substr(0, 400);
  }
  // Omitted end tags are reported when asked for, in any letter case.
  const Result omitted = RunChecker(temp_.Path(), "--report-omitted=P,Body site/omitted-ends.html");
  EXPECT_NE(omitted.out.find(" 3391 "), std::string::npos) << omitted.out;
}

// Pages as Japanese sites write them, each with an anchor (① where the
// code holds it) that a link of its own names, read in the code they are in
// and saved back byte for byte.
TEST_F(TarvelCheckTest, JsonShowsTheCodeTitleAndRoundTripOfPagesInEachCode) {
  const auto body = [](const std::string& anchor) {
    return "<p><a name=\"" + anchor + "\">x</a><a href=\"#" + anchor + "\">y</a></p>\n";
  };
  const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  const auto page = [&](const std::string& charset, const std::string& title,
                        const std::string& anchor = "①") {
    return kStrictDocTypeLine + "<html><head>" + meta + charset + "\"><title>" + title +
           "</title></head><body>" + body(anchor) + "</body></html>\n";
  };
  const struct {
    std::string name, charset, title, anchor;
    TCharCode code;
    std::string_view json;  // the code, title and round trip the report shows
  } cases[] = {
      {"sjis.html", "Shift_JIS", "日本 ㈱", "①", ccSJIS,
       R"("charset":"Shift_JIS","lineBreak":"LF","roundTrip":true,)"},
      {"euc.html", "EUC-JP", "かなだけ", "①", ccEUC,  // kana only: only the declaration tells
       R"("charset":"EUC-JP","lineBreak":"LF","roundTrip":true,)"},
      {"jis.html", "ISO-2022-JP", "日本 Ⅱ", "①", ccJIS,
       R"("charset":"ISO-2022-JP","lineBreak":"LF","roundTrip":true,)"},
      {"latin1.html", "ISO-8859-1", "Café", "é", ccLatin1,
       R"("charset":"ISO-8859-1","lineBreak":"LF","roundTrip":true,)"},
  };
  for (const auto& c : cases)
    Write("site/" + c.name, EncodeText(page(c.charset, c.title, c.anchor), c.code));
  Write("site/jis-roman.html",
        ConvertLineBreak(EncodeText(page("ISO-2022-JP", "日"), ccJIS, jrRoman), lbLF));
  // JIS X 0212's © has no Windows-31J character: it reads as itself and is
  // written back as the same three bytes.
  std::string euc0212 = EncodeText(page("EUC-JP", "(c) 2027"), ccEUC);
  euc0212.replace(euc0212.find("(c)"), 3, "\x8F\xA2\xED");
  Write("site/euc-0212.html", euc0212);
  // A byte 0x00 past the first 512 bytes, and a character cut off by the end.
  std::string nul = EncodeText(page("Shift_JIS", "日"), ccSJIS);
  nul.insert(nul.rfind("</p>"), std::string(600, ' ') + std::string("\0"sv));
  Write("site/nul.html", nul);
  Write("site/cut.html", EncodeText(page("Shift_JIS", "日"), ccSJIS) + "\x82");
  const Result result = RunChecker(temp_.Path(), "--format=json site");
  EXPECT_EQ(result.status, 1) << result.out;  // the unreadable bytes below
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = JsonEntry(result.out, "site/" + c.name);
    EXPECT_NE(entry.find(c.json), std::string::npos) << entry;
    EXPECT_NE(
        entry.find("\"title\":\"" + c.title + "\",\"level\":9,\"anchors\":[\"" + c.anchor + "\"]"),
        std::string::npos)
        << entry;
  }
  const std::pair<std::string, std::string> others[] = {
      {"jis-roman.html", R"("charset":"ISO-2022-JP","lineBreak":"LF","roundTrip":true,)"},
      {"euc-0212.html", R"("charset":"EUC-JP","lineBreak":"LF","roundTrip":true,)"},
      {"euc-0212.html", "\"title\":\"© 2027\""},
      {"nul.html", R"("charset":"Shift_JIS","lineBreak":"LF","roundTrip":false,)"},
      {"cut.html", R"("charset":"Shift_JIS","lineBreak":"LF","roundTrip":false,)"},
      {"nul.html", R"("key":"charset-bytes-invalid")"},
      {"cut.html", R"("key":"charset-bytes-invalid")"},
  };
  for (const auto& [name, json] : others)
    EXPECT_NE(JsonEntry(result.out, "site/" + name).find(json), std::string::npos) << name;
}

// Permission bits refuse the write also to an administrator. The pages are
// checked as without records, since none can be read.
TEST_F(TarvelCheckTest, RecordFileThatCannotBeWrittenIsKeptAndFailsTheRun) {
  Write("site/index.html",
        kStrictDocTypeLine + "<title>i</title><p><a href=\"missing.html\">x</a></p>\n");
  Write("protected.lst", "earlier");
  Write("ro/records.lst", "earlier");
  ASSERT_EQ(::chmod((temp_.Path() + "/protected.lst").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((temp_.Path() + "/ro").c_str(), 0555), 0);
  const Result plain = RunChecker(temp_.Path(), "site");
  ASSERT_EQ(plain.status, 1);
  for (const std::string file : {"protected.lst", "ro/records.lst"}) {
    SCOPED_TRACE(file);
    const Result result = RunChecker(temp_.Path(), "--records " + file + " site");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, plain.out);
    EXPECT_EQ(
        WithoutSummary(result.err),
        "tarvel-check: " + file + ": チェック記録を書き込めません (アクセスが拒否されました)\n");
    EXPECT_EQ(ReadFileBytes(temp_.Path() + "/" + file), "earlier");
  }
}

// A record file it cannot read may hold the records of pages outside the
// run: one line tells it, the pages are checked without records, and the
// file is never written over.
TEST_F(TarvelCheckTest, RecordFileThatCannotBeReadIsToldAndKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads the file all the same";
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p>x</p>\n");
  Write("records.lst", "earlier");
  ASSERT_EQ(::chmod((temp_.Path() + "/records.lst").c_str(), 0200), 0);
  const Result result = RunChecker(temp_.Path(), "--records records.lst site");
  ASSERT_EQ(::chmod((temp_.Path() + "/records.lst").c_str(), 0644), 0);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(WithoutSummary(result.err),
            "tarvel-check: records.lst: チェック記録を読めません (アクセスが拒否されました)\n");
  EXPECT_EQ(ReadFileBytes(temp_.Path() + "/records.lst"), "earlier");
}

// An empty path names nothing: a usage error in one line, before any check.
TEST_F(TarvelCheckTest, AnEmptyPathIsAUsageError) {
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p><a href=\"x.html\">x</a>\n");
  for (const char* arguments : {"''", "site ''", "'' site"}) {
    SCOPED_TRACE(arguments);
    const Result result = RunChecker(temp_.Path(), arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tarvel-check: 空のパスは指定できません\n");
    EXPECT_EQ(result.out, "");
  }
}

mode_t TypeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Pages and inputs that are no regular files: every run ends at once, says
// in one line what it could not use, checks the rest and fails with 2, and
// leaves every node as it was.
TEST_F(TarvelCheckTest, WhatIsNoRegularFileIsRefusedWithoutWaitingOrReplacingIt) {
  Write("site/index.html",
        kStrictDocTypeLine +
            "<title>i</title><p><a href=\"a/p.html\">p</a><a href=\"x\">x</a></p>\n");
  Write("site/a/p.html", kStrictDocTypeLine + "<title>p</title><p>p</p>\n");
  Write("site/b/q.html", kStrictDocTypeLine + "<title>q</title><p>q</p>\n");
  const std::string root = temp_.Path() + "/";
  ASSERT_EQ(::mkfifo((root + "site/fifo.html").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((root + "records.fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (root + "site/zero.html").c_str()), 0);
  ASSERT_EQ(::symlink("../b", (root + "site/a/to-b").c_str()), 0);
  ASSERT_EQ(::symlink("../a", (root + "site/b/to-a").c_str()), 0);
  ASSERT_EQ(::mkdir((root + "empty").c_str(), 0755), 0);
  // A device node of the test's own, where the system lets one be made.
  const bool device = ::mknod((root + "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  const std::string fifoPage =
      "tarvel-check: site/fifo.html: ファイルのオープンに失敗 (通常のファイルではありません: "
      "名前付きパイプ (FIFO))\n";
  const struct {
    std::string arguments;
    std::string err;  // a line standard error holds
  } cases[] = {
      {"site", fifoPage},
      {"site",
       "tarvel-check: site/zero.html: ファイルのオープンに失敗 (通常のファイルではありません: "
       "キャラクタデバイス)\n"},
      {"site/fifo.html", fifoPage},
      {"--records empty site/index.html",
       "tarvel-check: empty: チェック記録として使えません (通常のファイルではありません: "
       "フォルダ)\n"},
      {"--records records.fifo site/index.html",
       "tarvel-check: records.fifo: チェック記録として使えません (通常のファイルではありません: "
       "名前付きパイプ (FIFO))\n"},
      {device ? "--records null site/index.html" : "--records /dev/null site/index.html",
       device
           ? "tarvel-check: null: チェック記録として使えません (通常のファイルではありません: "
             "キャラクタデバイス)\n"
           : "tarvel-check: /dev/null: チェック記録として使えません (通常のファイルではありません: "
             "キャラクタデバイス)\n"},
      {"--settings empty site/index.html",
       "tarvel-check: empty: 設定ファイルを読めません (通常のファイルではありません: フォルダ)\n"},
      {"--settings /dev/zero site/index.html",
       "tarvel-check: /dev/zero: 設定ファイルを読めません (通常のファイルではありません: "
       "キャラクタデバイス)\n"},
      {"site/index.html >/dev/full",
       "tarvel-check: 結果を標準出力に書き込めません (ディスクがいっぱいです)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result result = RunChecker(temp_.Path(), c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    // The pages that can be read are checked all the same.
    if (!c.arguments.ends_with("/dev/full") && !c.arguments.starts_with("site/fifo")) {
      EXPECT_NE(result.out.find("site/index.html:2:"), std::string::npos) << result.out;
    }
  }
  EXPECT_EQ(TypeOf(root + "site/fifo.html"), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(TypeOf(root + "records.fifo"), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(TypeOf(root + "empty"), static_cast<mode_t>(S_IFDIR));
  EXPECT_TRUE(std::filesystem::is_empty(root + "empty"));
  if (device) {
    EXPECT_EQ(TypeOf(root + "null"), static_cast<mode_t>(S_IFCHR));
  }
  EXPECT_EQ(TypeOf("/dev/null"), static_cast<mode_t>(S_IFCHR));
}

// Links to "/" and to /proc inside a site are listed, not followed into
// the site again; the run ends as any other.
TEST_F(TarvelCheckTest, LinksToTheRootAndProcEndTheRun) {
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p><a href=\"x\">x</a></p>\n");
  ASSERT_EQ(::symlink("/", (temp_.Path() + "/site/root").c_str()), 0);
  ASSERT_EQ(::symlink("/proc", (temp_.Path() + "/site/proc").c_str()), 0);
  const Result result = RunChecker(temp_.Path(), "--no-links site");
  EXPECT_GE(result.status, 0);
  EXPECT_EQ(result.out.find("site/root/"), std::string::npos);
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"site"}));
}

// /dev/stdout names the open report file: the records go after the report,
// into the same file, which is never replaced.
TEST_F(TarvelCheckTest, RecordsOnStandardOutputFollowTheReport) {
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p><a href=\"x\">x</a></p>\n");
  Write("report.txt", "");
  struct stat before {};
  ASSERT_EQ(::stat((temp_.Path() + "/report.txt").c_str(), &before), 0);
  const Result result = RunChecker(temp_.Path(), "--records /dev/stdout site >>report.txt");
  EXPECT_EQ(result.status, 1) << result.err;
  struct stat after {};
  ASSERT_EQ(::stat((temp_.Path() + "/report.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const std::string report = ReadFileBytes(temp_.Path() + "/report.txt");
  EXPECT_TRUE(report.starts_with("site/index.html:2:")) << report;
  EXPECT_NE(report.find("\n<Files>"), std::string::npos) << report;
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"report.txt", "site"}));
}

// A pipe given as settings is read once and whole: every item applies.
TEST_F(TarvelCheckTest, SettingsFromAPipeApplyInFull) {
  Write("site/x.htm",
        kStrictDocTypeLine + "<title>x</title><ul><li><a href=\"missing.html\">x</a></ul>\n");
  Write("site/y.html", kStrictDocTypeLine + "<title>y</title><p>y</p>\n");
  ASSERT_EQ(::mkfifo((temp_.Path() + "/settings").c_str(), 0644), 0);
  const Result result =
      RunChecker(temp_.Path(), "--settings settings --format=json site",
                 "(printf '[Exts]\\nHTML=htm\\n[HTML401]\\nEndTag=1\\nElements=li;\\n"
                 "[CheckOptions]\\nCheckLinks=0\\n' >settings &) &&");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string entry = JsonEntry(result.out, "site/x.htm");
  EXPECT_NE(entry.find("\"kind\":1"), std::string::npos) << entry;  // HTML by the pipe's list
  EXPECT_NE(entry.find("\"code\":3391"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("\"code\":2701"), std::string::npos) << entry;  // links not checked
  EXPECT_NE(JsonEntry(result.out, "site/y.html").find("\"kind\":4"), std::string::npos);
}

// A folder that cannot be read is told with the reason, as an argument and
// below one; the rest is checked. Permission bits do not stop an
// administrator, so the run is made as an unprivileged user then.
TEST_F(TarvelCheckTest, FoldersThatCannotBeReadAreToldAndFailTheRun) {
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p><a href=\"x\">x</a></p>\n");
  Write("site/secret/s.html", kStrictDocTypeLine + "<title>s</title><p>s</p>\n");
  std::string runAs;
  if (::geteuid() == 0) {
    if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") != 0)
      GTEST_SKIP() << "cannot run as an unprivileged user";
    runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    for (const std::string& path : {temp_.Path(), temp_.Path() + "/site"})
      ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod((temp_.Path() + "/site/secret").c_str(), 0), 0);
  const std::string denied = std::string(" (アクセスが拒否されました)\n");
  const Result below = RunChecker(temp_.Path(), "site", "", runAs);
  EXPECT_EQ(below.status, 2);
  EXPECT_EQ(WithoutSummary(below.err), "tarvel-check: site/secret/: 読めません" + denied);
  EXPECT_TRUE(below.out.starts_with("site/index.html:2:")) << below.out;
  const Result argument = RunChecker(temp_.Path(), "site/secret", "", runAs);
  EXPECT_EQ(argument.status, 2);
  EXPECT_EQ(WithoutSummary(argument.err), "tarvel-check: site/secret/: 読めません" + denied);
}

// A name is shown on its one line in text, and with every byte in JSON; a
// message quoting the page's control bytes sends none to the terminal.
TEST_F(TarvelCheckTest, NamesWithControlOrForeignBytesStayReadable) {
  const std::string page = kStrictDocTypeLine + "<title>n</title><p><a href=\"x\">x</a></p>\n";
  Write("site/new\nline.html", page);
  Write("site/\xFF.html", page);
  const Result text = RunChecker(temp_.Path(), "site/new*");
  EXPECT_TRUE(text.out.starts_with("site/new\\nline.html:2:")) << text.out;
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 1) << text.out;
  const Result json = RunChecker(temp_.Path(), "--format=json site/?.html");
  EXPECT_NE(json.out.find(R"({"path":"site/\\xFF.html")"), std::string::npos) << json.out;
  Write("site/escape.html", "<!DOCTYPE html>\n<title>e</title><p><x\x1B[31my>x</p>\n");
  for (const char* format : {"text", "gnu"}) {
    const Result quoted =
        RunChecker(temp_.Path(), std::string("--format=") + format + " site/escape.html");
    EXPECT_EQ(quoted.out.find('\x1B'), std::string::npos) << format << ": " << quoted.out;
    EXPECT_NE(quoted.out.find(R"(<x\x1B[31my>)"), std::string::npos)
        << format << ": " << quoted.out;
  }
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

// The exit status by the fail level and the warnings allowed: a page with
// an error, one with two warnings, one with only notices (the verdicts of a
// page without DOCTYPE) and a clean one.
TEST_F(TarvelCheckTest, ExitStatusFollowsTheFailLevelAndTheWarningsAllowed) {
  Write("error.html", kStrictDocTypeLine + "<title>e</title><p><font>e</font></p>\n");
  Write("warning.html",
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>w</title></head>"
        "<body><p>a<br/>b<br/>c</p></body></html>\n");
  Write("notice.html", "<title>n</title><p>n</p>\n");
  Write("clean.html", kStrictDocTypeLine + "<title>c</title><p>c</p>\n");
  const struct {
    const char* arguments;
    int status;
  } cases[] = {
      {"clean.html", 0},
      {"error.html", 1},
      {"warning.html notice.html", 0},
      {"--fail-level=error error.html", 1},
      {"--fail-level=warning clean.html", 0},
      {"--fail-level=warning warning.html", 1},
      {"--fail-level=warning notice.html", 0},
      {"--fail-level notice notice.html", 1},
      {"--fail-level=notice clean.html", 0},
      {"--max-warnings 2 warning.html", 0},
      {"--max-warnings=1 warning.html", 1},
      {"--max-warnings 0 notice.html", 0},  // notices are no warnings
      {"--max-warnings 5 error.html", 1},
      // Usage errors.
      {"--fail-level=info clean.html", 2},
      {"--fail-level clean.html", 2},
      {"--max-warnings -1 clean.html", 2},
      {"--max-warnings x clean.html", 2},
      {"--format=gnu --fail-level=warning missing.html clean.html", 2},
  };
  for (const auto& c : cases) {
    const Result result = RunChecker(temp_.Path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
  }
}

// Every run ends with its summary on standard error, however it ended;
// standard error is no terminal here, so no progress line comes before it.
// A site root on the command line checks links from the root and folder
// links; its index pages are those of --index-files.
TEST_F(TarvelCheckTest, SiteRootChecksRootLinksAndFolderLinks) {
  Write("site/index.html", kStrictDocTypeLine +
                               "<title>i</title><p><a href=\"diary/\">1</a>"
                               "<a href=\"/img/gone.png\">2</a><a href=\"/diary/#d\">3</a></p>\n");
  Write("site/diary/top.html", kStrictDocTypeLine + "<title>d</title><p id=\"d\">d</p>\n");
  const struct {
    std::string options;
    std::vector<std::string> broken;  // the links reported missing, in order
  } cases[] = {
      {"", {"diary/"}},
      {"--site-root site", {"diary/", "/img/gone.png", "/diary/"}},
      {"--site-root site --index-files=index.htm,top.html", {"/img/gone.png"}},
  };
  for (const auto& c : cases) {
    const Result result = RunChecker(temp_.Path(), c.options + " --format=gnu site");
    std::vector<std::string> broken;
    for (const std::string& line : TextLines(result.out)) {
      const size_t end = line.rfind("\" [link-target-missing]");
      if (end != std::string::npos) {
        const size_t start = line.rfind(" \"", end) + 2;
        broken.push_back(line.substr(start, end - start));
      }
    }
    EXPECT_EQ(broken, c.broken) << c.options << "\n" << result.out;
    EXPECT_EQ(result.status, 1) << c.options;
  }
}

// --orphans lists the files no checked page links to, index pages aside;
// in site mode a folder's index page and a root link count as linked.
TEST_F(TarvelCheckTest, OrphansAreListedInTextJsonAndSarif) {
  Write("site/index.html", kStrictDocTypeLine +
                               "<title>i</title><p><a href=\"a.html\">a</a>"
                               "<a href=\"/img/b.png\">b</a><a href=\"sub/\">s</a></p>\n");
  Write("site/a.html", kStrictDocTypeLine + "<title>a</title><p>a</p>\n");
  Write("site/old.html", kStrictDocTypeLine + "<title>o</title><p>o</p>\n");
  Write("site/img/b.png", "png");
  Write("site/sub/top.html", kStrictDocTypeLine + "<title>t</title><p>t</p>\n");
  const Result files = RunChecker(temp_.Path(), "--orphans site");
  EXPECT_NE(files.out.find("リンクされていないファイル: 3個\n  site/old.html\n  site/sub/top.html\n"
                           "  site/img/b.png\n"),
            std::string::npos)
      << files.out;
  const Result json =
      RunChecker(temp_.Path(),
                 "--orphans --format=json --site-root site --index-files top.html,index.html site");
  EXPECT_NE(json.out.find(R"(],"orphans":["site/old.html"]})"), std::string::npos) << json.out;
  const Result sarif = RunChecker(temp_.Path(), "--orphans --format=sarif site");
  EXPECT_NE(sarif.out.find(
                R"(],"properties":{"orphans":[{"uri":"site/old.html","uriBaseId":"SRCROOT"},)"),
            std::string::npos)
      << sarif.out;
  EXPECT_EQ(sarif.out.substr(sarif.out.size() - 6), "]}}]}\n");
  EXPECT_EQ(RunChecker(temp_.Path(), "--format=json site").out.find("orphans"), std::string::npos);
}

// A stylesheet's broken address is reported under the sheet's path, at its
// place in the sheet, in every format; the image it links is no orphan.
TEST_F(TarvelCheckTest, StyleSheetMessagesAppearUnderTheSheetInEveryFormat) {
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p>i</p>\n");
  Write("site/css/s.css", "p {\n  background: url(gone.png) }\nh1 { background: url(../b.png) }\n");
  Write("site/b.png", "png");
  const struct {
    std::string format;
    std::string expected;
  } cases[] = {
      {"text", "site/css/s.css:2:19: 2701 参照先のファイルがリストにありません - \"gone.png\"\n"},
      {"gnu", "site/css/s.css:2:19: error: 参照先のファイルがリストにありません"},
      {"json", R"("path":"site/css/s.css","kind":2,"icon":6,"state":-1,"info":"リンク切れあり")"},
      {"json", R"("offset":23,"length":8,"line":2,"column":19,)"},
      {"sarif", R"("artifactLocation":{"uri":"site/css/s.css","uriBaseId":"SRCROOT"},)"
                R"("region":{"startLine":2,"startColumn":19)"},
      {"checkstyle", "<file name=\"site/css/s.css\">\n<error line=\"2\" column=\"19\""},
      {"junit", "name=\"site/css/s.css\"><failure message=\"1 messages\">2:19:"},
      // No page links the sheet; the image is linked from it.
      {"text", "リンクされていないファイル: 1個\n  site/css/s.css\n"},
      {"json", R"(],"orphans":["site/css/s.css"]})"},
  };
  for (const auto& c : cases) {
    const Result result = RunChecker(temp_.Path(), "--orphans --format=" + c.format + " site");
    EXPECT_NE(result.out.find(c.expected), std::string::npos) << c.format << "\n" << result.out;
    EXPECT_EQ(result.status, 1) << c.format;
  }
}

TEST_F(TarvelCheckTest, SummaryCountsPagesMessagesAndBrokenLinks) {
  Write("a.html",
        kStrictDocTypeLine + "<title>a</title><p><a href=\"gone.html\">x</a><font>y</font></p>\n");
  Write("notice.html", "<title>n</title><p>n</p>\n");
  Write("style.css", "p {}\n");
  const Result result = RunChecker(temp_.Path(), ". --output report.txt");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with(
      "tarvel-check: ページ: 2、メッセージ: 4 (レベル0: 0、レベル1: 0、レベル2: 2、レベル3: 2)、"
      "リンク切れ: 1、抑制: 0、時間: "))
      << result.err;
  EXPECT_EQ(result.err.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

// --output replaces the file only with a whole report; one that cannot be
// written fails the run and leaves the old file as it was.
TEST_F(TarvelCheckTest, OutputFileHoldsTheReportOrStaysAsItWas) {
  Write("a.html", kStrictDocTypeLine + "<title>a</title><p><font>y</font></p>\n");
  const Result toStdout = RunChecker(temp_.Path(), "--format=gnu a.html");
  const Result toFile = RunChecker(temp_.Path(), "--format=gnu --output out/report.txt a.html",
                                   "mkdir out && echo old > out/report.txt &&");
  EXPECT_EQ(toFile.status, 1);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadFileBytes(temp_.Path() + "/out/report.txt"), toStdout.out);

  const Result intoFolder = RunChecker(temp_.Path(), "--output out a.html");
  EXPECT_EQ(intoFolder.status, 2);
  EXPECT_NE(intoFolder.err.find("tarvel-check: out: 結果を書き込めません"), std::string::npos)
      << intoFolder.err;
  EXPECT_EQ(ReadFileBytes(temp_.Path() + "/out/report.txt"), toStdout.out);

  const Result list = RunChecker(temp_.Path(), "--list-messages --format=json --output m.json");
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(ReadFileBytes(temp_.Path() + "/m.json").starts_with("{\"messages\":[{\"code\":911,"));
}

}  // namespace
}  // namespace tarvel
