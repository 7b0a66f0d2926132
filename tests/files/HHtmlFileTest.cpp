#include "files/HHtmlFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "defs/TextResources.h"
#include "files/CharCode.h"

#include "CheckerTestSupport.h"
#include "TestSupport.h"

namespace tarvel {
namespace {


class HHtmlFileTest : public ::testing::Test {
 protected:
  TestFolder temp_;

  // Returns the path of the written page, so that writing the file and constructing its record fit
  // in one expression.
  std::string Page(const std::string& name, const std::string& bytes) const {
    const std::string path = temp_.Path() + "/" + name;
    WriteFileBytes(path, bytes);
    return path;
  }

  // A template because Links() and LocalLinks are different containers. The values are copied into
  // strings, so the result can be compared with a plain list and does not depend on the record.
  template <typename Links>
  static std::vector<std::string> Values(const Links& links) {
    std::vector<std::string> values;
    for (const auto& link : links) values.emplace_back(link.Value);
    return values;
  }
};

// A page read in another code than it declares, or with bytes its code
// cannot read, gets a message naming the declaration and the code read.
TEST_F(HHtmlFileTest, ADeclarationOtherThanTheCodeReadIsTold) {
  const auto page = [](const std::string& charset) {
    const std::string meta =
        charset.empty()
            ? ""
            : "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">";
    return kStrictDocTypeLine + "<html><head>" + meta +
           "<title>日記</title></head><body><p>今日は大物が釣れた。</p></body></html>\n";
  };
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;  // the message; empty for none
  } cases[] = {
      {"euc-as-sjis", EncodeText(page("Shift_JIS"), ccEUC),
       "文字コードの宣言 (Shift_JIS) とファイルの文字コード (EUC-JP) が違います"},
      {"sjis-as-utf8", EncodeText(page("UTF-8"), ccSJIS),
       "文字コードの宣言 (UTF-8) とファイルの文字コード (Shift_JIS) が違います"},
      {"sjis", EncodeText(page("Shift_JIS"), ccSJIS), ""},
      {"euc", EncodeText(page("EUC-JP"), ccEUC), ""},
      {"jis", EncodeText(page("ISO-2022-JP"), ccJIS), ""},
      {"undeclared", EncodeText(page(""), ccEUC), ""},
      {"ascii-as-utf8", kStrictDocTypeLine + "<meta charset=\"UTF-8\"><title>t</title>\n", ""},
      {"cut-off", EncodeText(page("Shift_JIS"), ccSJIS) + "\x82",
       "読み込んだ文字コードでは読めないバイトがあります - 宣言: Shift_JIS、読み込み: Shift_JIS"},
      {"undeclared-cut-off", EncodeText(page(""), ccSJIS) + "\x82",
       "読み込んだ文字コードでは読めないバイトがあります - 宣言: なし、読み込み: Shift_JIS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLFile file(Page(std::string(c.name) + ".html", c.bytes), CheckerDataTree());
    file.Check();
    std::vector<std::string> found;
    for (int32_t i = 0; i < file.Errors()->Count(); ++i)
      if (file.Errors()->Codes(i) == 2801) found.push_back(file.Errors()->Messages(i));
    EXPECT_EQ(found, c.expected.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{c.expected});
  }
}

// Links from the root stay among the local links: site mode checks them.
TEST_F(HHtmlFileTest, KeepsOnlyLinksIntoTheLocalFileSet) {
  THTMLFile file(Page("links.html",
                      kStrictDocTypeLine + "<title>Links</title><p>"
                                "<a href=\"C:/x.html\">1</a><a href=\"mailto:a@b\">2</a>"
                                "<a href=\"/root.html\">3</a><a href=\"//host/x\">4</a>"
                                "<a href=\"p.html?q=1#f\">5</a><a href=\"#top\">6</a>"
                                "<a href=\"?q\">7</a><a href=\"\">8</a><a href=\"a:b/c\">9</a>"
                                "<a href=\"d?x:y\">10</a></p>\n"),
                 CheckerDataTree());
  file.Check();
  EXPECT_EQ(Values(file.Links()),
            (std::vector<std::string>{"C:/x.html", "mailto:a@b", "/root.html", "//host/x",
                                      "p.html?q=1#f", "#top", "?q", "", "a:b/c", "d?x:y"}));
  EXPECT_EQ(Values(file.LocalLinks),
            (std::vector<std::string>{"/root.html", "p.html?q=1#f", "#top", "?q", "", "d?x:y"}));
  ASSERT_TRUE(file.LocalLinks[1].HasPosition);
  const std::string& text = *file.Page.Text;
  EXPECT_EQ(text.substr(file.LocalLinks[1].ValuePos, file.LocalLinks[1].ValueLen),
            "\"p.html?q=1#f\"");
  EXPECT_EQ(file.Title(), "Links");
}

TEST_F(HHtmlFileTest, LevelsAndCheckedAge) {
  THTMLFile clean(Page("clean.html", kStrictDocTypeLine + "<title>t</title><p>x</p>\n"), CheckerDataTree());
  clean.Check();
  EXPECT_TRUE(clean.Checked());
  EXPECT_EQ(clean.SyntaxLevel, 9);
  EXPECT_EQ(clean.UpdateLevel(), 9);
  EXPECT_EQ(clean.CheckedAge, clean.CurrentAge());
  EXPECT_NE(clean.CheckedAge, TFileStamp());

  THTMLFile broken(Page("broken.html", kStrictDocTypeLine + "<title>t</title><p><font>x</font></p>\n"),
                   CheckerDataTree());
  broken.Level = 3;  // e.g. from an earlier link check, left as the caller set it
  broken.Check();
  EXPECT_EQ(broken.SyntaxLevel, 2);
  EXPECT_EQ(broken.Level, 2);
  broken.ResetLevel();
  EXPECT_EQ(broken.UpdateLevel(), 2);
}

// A text that never reaches content gets 911 and keeps what an earlier check
// found; an XHTML 1.1 page is checked without tables.
TEST_F(HHtmlFileTest, NotAnHtmlDocumentAndUnsupportedTypes) {
  const std::string path = Page("page.html", kStrictDocTypeLine + "<title>t</title><a href=\"x.html\">x</a>");
  THTMLFile file(path, CheckerDataTree());
  file.Check();
  ASSERT_TRUE(file.Checked());
  WriteFileBytes(path, "  \n");
  // The loaded text is dropped after the rewrite, so that the second check works on the blank file
  // and not on the old page.
  file.ReleaseText();
  file.Check();
  EXPECT_EQ(file.SyntaxLevel, 0);
  EXPECT_TRUE(file.Checked());
  EXPECT_EQ(Values(file.Links()), std::vector<std::string>{"x.html"});
  // Without the attribute, which went with the earlier tree.
  EXPECT_EQ(file.Links()[0].Attribute, nullptr);
  ASSERT_EQ(file.LocalLinks.size(), 1u);
  // The link value outlives the failed check but its position does not, since an offset into the
  // old text would point nowhere in the new one.
  EXPECT_FALSE(file.LocalLinks[0].HasPosition);
  EXPECT_EQ(file.Title(), "");

  THTMLFile xhtml11(Page("x11.html",
                         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                         "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html><head>"
                         "<title>t</title></head><body background=\"b.png\"><p><a href=\"a.html\">"
                         "a</a><img src=\"i.png\" /><link href=\"l.css\" /></p></body></html>"),
                    CheckerDataTree());
  xhtml11.Check();
  // The background, anchor and image addresses are collected even without tables, in document
  // order. The link element's "l.css" is not, and the title stays empty although the page has one.
  EXPECT_EQ(Values(xhtml11.Links()), (std::vector<std::string>{"b.png", "a.html", "i.png"}));
  EXPECT_EQ(xhtml11.Title(), "");
  EXPECT_EQ(xhtml11.SyntaxLevel, 3);
}

// The verdicts come after the list is full, 911 and 3152 after the parse and
// 3129 at the first tag; they land all the same, each at its position.
TEST_F(HHtmlFileTest, VerdictsLandOnAFullMessageList) {
  std::string junk;
  for (int i = 0; i < 600; ++i) junk += "x > y\r\n";  // 2509 and 1002 on every line

  THTMLFile notHtml(Page("junk.html", junk), CheckerDataTree());
  notHtml.Check();
  const THErrors& notHtmlErrors = *notHtml.Errors();
  EXPECT_EQ(notHtmlErrors.Count(), THErrors::kMaxCount + 1);
  EXPECT_EQ(notHtmlErrors.Codes(1), 911);  // after the 2509 at the same position 0
  EXPECT_EQ(notHtml.SyntaxLevel, 0);

  THTMLFile noDocType(Page("late-tag.html", junk + "<p>x</p>\r\n"), CheckerDataTree());
  noDocType.Check();
  const THErrors& errors = *noDocType.Errors();
  std::vector<std::pair<int32_t, int32_t>> verdicts;  // code, position
  for (int32_t i = 0; i < errors.Count(); ++i)
    if (errors.Defs(i).verdict) verdicts.emplace_back(errors.Codes(i), errors.Positions(i));
  const auto tagAt = static_cast<int32_t>(junk.size());
  EXPECT_EQ(verdicts, (std::vector<std::pair<int32_t, int32_t>>{{3152, 0}, {3129, tagAt}}));
  EXPECT_EQ(errors.Positions(errors.Count() - 1), tagAt);  // 3129 last, in position order
  EXPECT_EQ(noDocType.SyntaxLevel, 1);
}

TEST_F(HHtmlFileTest, LoadingFailuresRaiseAndMarkTheRecord) {
  THTMLFile missing(temp_.Path() + "/none.html", CheckerDataTree());
  EXPECT_THROW(missing.Check(), E_THFile_FileNotExist);
  // The exception leaves a usable record behind: its state tells of the failure, it does not count
  // as checked, and its kind is still known.
  EXPECT_EQ(missing.State(), THTextFileState::Failed);
  EXPECT_FALSE(missing.Checked());
  EXPECT_EQ(missing.Kind(), fkHTML);
}

TEST_F(HHtmlFileTest, FreeingKeepsTheResults) {
  THTMLFile file(Page("p.html", kStrictDocTypeLine +
                                    "<title>t</title><p id=\"a\"><a name=\"a-long-anchor-name\" "
                                    "href=\"x.html#a\">x</a></p>"),
                 CheckerDataTree());
  file.Check();
  ASSERT_NE(file.Root(), nullptr);
  ASSERT_NE(file.Errors(), nullptr);
  // The tree, errors and check lists are freed before shrinking, so everything asserted below has
  // to live in the record itself.
  file.FreeTree();
  file.FreeErrors();
  file.FreeCheckLists();
  file.ShrinkResults();  // moves what stays; the anchor index must follow
  EXPECT_EQ(file.Root(), nullptr);
  EXPECT_EQ(file.Parser(), nullptr);
  EXPECT_EQ(file.Errors(), nullptr);
  // The level does not depend on the error list, which is already gone here.
  EXPECT_EQ(file.UpdateLevel(), 9);
  file.NewErrors();
  EXPECT_EQ(file.Errors()->Count(), 0);
  EXPECT_TRUE(file.Checked());
  // The id of the paragraph and the name of the anchor land in one list, in document order.
  EXPECT_EQ(Values(file.Anchors()), (std::vector<std::string>{"a", "a-long-anchor-name"}));
  EXPECT_TRUE(file.HasAnchor("a"));
  EXPECT_TRUE(file.HasAnchor("a-long-anchor-name"));
  EXPECT_EQ(Values(file.LocalLinks), std::vector<std::string>{"x.html#a"});
  EXPECT_TRUE(file.LocalLinks[0].HasPosition);
}

// Anchors are looked up by exact bytes and keep the order they were found in.
TEST_F(HHtmlFileTest, AnchorsAreFoundByTheirExactName) {
  THTMLFile file(temp_.Path() + "/p.html", CheckerDataTree());
  const std::vector<std::string> anchors = {"b", "ab", "a", "日本", "A", "a", "sec 1", ""};
  file.RestoreResults("t", anchors, {}, 9, {});
  EXPECT_EQ(Values(file.Anchors()), anchors);
  for (const std::string& name : anchors) EXPECT_TRUE(file.HasAnchor(name)) << name;
  for (const std::string name : {"aa", "abc", "B", "日", "日本語", "sec", "sec 10", " "})
    EXPECT_FALSE(file.HasAnchor(name)) << name;
  file.ForgetResults();
  EXPECT_FALSE(file.HasAnchor("a"));
}

// The local links share one text: every value must come back whole, with
// its own position, whatever the values around it.
TEST(THLocalLinksTest, EveryLinkComesBackAsAdded) {
  const std::vector<THLocalLink> added = {
      {"p.html?q=1#f", true, 10, 14},
      {"", true, 0, 2},  // an empty value at offset 0 still has its position
      {"#top"},
      {"", false, 5, 6},  // without HasPosition the position is not kept
      {"日本.html", true, 40, 13},
  };
  const auto expectAsAdded = [&added](const THLocalLinks& links) {
    ASSERT_EQ(links.size(), added.size());
    size_t i = 0;
    for (const THLocalLink link : links) {
      const THLocalLink& want = added[i];
      EXPECT_EQ(link.Value, want.Value) << i;
      EXPECT_EQ(link.HasPosition, want.HasPosition) << i;
      // A position added without HasPosition reads back as 0, so the entry given 5 and 6 returns 0
      // and 0.
      EXPECT_EQ(link.ValuePos, want.HasPosition ? want.ValuePos : 0) << i;
      EXPECT_EQ(link.ValueLen, want.HasPosition ? want.ValueLen : 0) << i;
      EXPECT_EQ(links[i].Value, want.Value) << i;
      ++i;
    }
  };
  THLocalLinks links;
  EXPECT_TRUE(links.empty());
  for (const THLocalLink& link : added) links.Add(link);
  expectAsAdded(links);
  // Shrinking may move the shared text, so all values are compared again afterwards.
  links.ShrinkToFit();
  expectAsAdded(links);

  links.clear();
  EXPECT_TRUE(links.empty());
  // Refilling after clear() shows that no offset from the first filling is left over.
  for (const THLocalLink& link : added) links.Add(link);
  expectAsAdded(links);
}

}  // namespace
}  // namespace tarvel
