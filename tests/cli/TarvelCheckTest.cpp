// Runs the built tarvel-check on small sites in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CheckerTestSupport.h"
#include "TestSupport.h"
#include "files/CharCode.h"

namespace tarvel {
namespace {

using namespace std::string_view_literals;

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs the checker in `folder` with `arguments` (a shell word list).
Result RunChecker(const std::string& folder, const std::string& arguments) {
  const TestFolder errFolder;
  const std::string errFile = errFolder.Path() + "/stderr";
  const std::string command =
      "cd '" + folder + "' && '" TARVEL_CHECK_PATH "' " + arguments + " 2>'" + errFile + "'";
  Result result{-1, "", ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFileBytes(errFile);
  return result;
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
  Write("site/index.html", kStrictDocTypeLine + "<title>i</title><p><a href=\"sub/a%20b.html#s\">a</a></p>\n");
  Write("site/sub/a b.html", kStrictDocTypeLine + "<title>a</title><p id=\"s\"><a href=\"x.html\">x</a></p>\n");
  Write("site/sub/x.html", kStrictDocTypeLine + "<title>x</title><ul><li>one</ul>\n");
  Write("site/old.bak", "ignored");
  Write("only-htm.ini", "[Exts]\nHTML=htm\n");
  Write("omit-li.ini", "[HTML401]\nEndTag=1\nElements=Li;\n");
  // Pages that cannot be read as text fail the run, however early they are
  // loaded.
  Write("bad/a.html", kStrictDocTypeLine + "<title>a</title><p>a</p>\n");
  Write("bad/b.html", std::string("bin\0ary", 7));
  const struct {
    const char* arguments;
    int status;
    const char* output;  // how standard output begins
  } cases[] = {
      {"site/index.html 'site/sub/a b.html'", 1,
       "site/sub/a b.html:2:35: 2701 参照先のファイルがリストにありません - \"x.html\"\n"},
      {"--jobs 3 site", 0, ""},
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
  };
  for (const auto& c : cases) {
    const Result result = RunChecker(temp_.Path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments;
    EXPECT_TRUE(result.out.starts_with(c.output)) << c.arguments << "\n" << result.out;
  }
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
  EXPECT_NE(result.out.find(R"("localLinks":["a.html#s","a.html"])"), std::string::npos)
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
      {"omitted-ends.html", strict + "<html><head><title>t</title></head><body><p>x\n", {}, {1212}, 9},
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
  // JIS X 0212's © has no Windows-31J character: U+FFFD, and no round trip.
  std::string euc0212 = EncodeText(page("EUC-JP", "(c) 2027"), ccEUC);
  euc0212.replace(euc0212.find("(c)"), 3, "\x8F\xA2\xED");
  Write("site/euc-0212.html", euc0212);
  // A byte 0x00 past the first 512 bytes, and a character cut off by the end.
  std::string nul = EncodeText(page("Shift_JIS", "日"), ccSJIS);
  nul.insert(nul.rfind("</p>"), std::string(600, ' ') + std::string("\0"sv));
  Write("site/nul.html", nul);
  Write("site/cut.html", EncodeText(page("Shift_JIS", "日"), ccSJIS) + "\x82");
  const Result result = RunChecker(temp_.Path(), "--format=json site");
  EXPECT_EQ(result.status, 0) << result.out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = JsonEntry(result.out, "site/" + c.name);
    EXPECT_NE(entry.find(c.json), std::string::npos) << entry;
    EXPECT_NE(entry.find("\"title\":\"" + c.title + "\",\"level\":9,\"anchors\":[\"" + c.anchor +
                         "\"]"),
              std::string::npos)
        << entry;
  }
  const std::pair<std::string, std::string> others[] = {
      {"jis-roman.html", R"("charset":"ISO-2022-JP","lineBreak":"LF","roundTrip":true,)"},
      {"euc-0212.html", R"("charset":"EUC-JP","lineBreak":"LF","roundTrip":false,)"},
      {"euc-0212.html", "\"title\":\"\uFFFD 2027\""},
      {"nul.html", R"("charset":"Shift_JIS","lineBreak":"LF","roundTrip":false,)"},
      {"cut.html", R"("charset":"Shift_JIS","lineBreak":"LF","roundTrip":false,)"},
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
    EXPECT_EQ(result.err, "tarvel-check: " + file + ": チェック記録を書き込めません (" +
                              std::strerror(EACCES) + ")\n");
    EXPECT_EQ(ReadFileBytes(temp_.Path() + "/" + file), "earlier");
  }
}

}  // namespace
}  // namespace tarvel
