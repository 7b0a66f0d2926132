#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "defs/TextResources.h"
#include "files/CheckRecords.h"
#include "files/FileList.h"
#include "files/HHtmlFile.h"

#include "CheckerTestSupport.h"
#include "TestSupport.h"

namespace tarvel {
namespace {



// A plain copy of one entry of the error list. The defaulted comparison covers all four fields, so
// whole lists can be compared at once.
struct Message {
  int32_t code;
  std::string text;
  int32_t position;
  int32_t length;
  bool operator==(const Message&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Message. Without it a failed comparison would print raw bytes.
void PrintTo(const Message& m, std::ostream* os) {
  *os << "{" << m.code << ", \"" << m.text << "\", " << m.position << ", " << m.length << "}";
}

// The page must have an error list, as the pointer is dereferenced unchecked: call this only after
// Check or NewErrors.
std::vector<Message> Messages(const THTMLFile& page) {
  std::vector<Message> messages;
  const THErrors& errors = *page.Errors();
  for (int32_t i = 0; i < errors.Count(); ++i)
    messages.push_back(
        {errors.Codes(i), errors.Messages(i), errors.Positions(i), errors.Lengths(i)});
  return messages;
}

// A site in a temporary folder whose files are rows of one list; HTML rows
// are checked when added unless told otherwise.
class LinkCheckTest : public ::testing::Test {
 protected:
  // The order of these members matters: the record path is built from temp_, and list_ is
  // constructed with records_. Destruction runs the other way round, so the list goes first.
  TestFolder temp_;
  TCheckRecords records_{temp_.Path() + "/records.lst"};
  TFileList list_{CheckerDataTree(), records_};

  std::string PathOf(const std::string& name) const { return temp_.Path() + "/" + name; }

  // The list owns the record, and the returned reference points into it. It stays usable while
  // more rows are added, because a row holds the record by pointer.
  THTMLFile& AddPage(const std::string& name, const std::string& body, bool check = true) {
    const std::string path = PathOf(name);
    // Names such as "sub/page.html" need their folder before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, kStrictDocTypeLine + "<title>t</title>\n" + body);
    THTMLFile& page =
        *list_.Rows(list_.AddRow(std::make_unique<THTMLFile>(path, CheckerDataTree()))).Html();
    if (check) page.Check();
    return page;
  }

  // Adds a row only. No file is written, as the link check looks for targets in the list and not
  // on disk.
  void AddOther(std::unique_ptr<THFile> record) { list_.AddRow(std::move(record)); }

  // Finds the row by the identity of the record, not by its path, and gives -1 if the page is not
  // in the list.
  int32_t RowOf(const THTMLFile& page) const {
    for (int32_t i = 0; i < list_.Count(); ++i)
      if (list_.Rows(i).Record.get() == &page) return i;
    return -1;
  }
};

struct LinkCase {
  std::string link;
  std::vector<Message> expected;  // the messages at position 0
};

TEST_F(LinkCheckTest, ResolvesEachLinkAgainstTheListAndTheAnchors) {
  const std::string base = std::filesystem::path(temp_.Path()).filename().string();
  THTMLFile& index = AddPage("index.html", "<p><a name=\"top\">x</a></p>\n");
  ASSERT_TRUE(index.HasAnchor("top"));
  AddPage("sub/page.html", "<p><a name=\"sec\">x</a></p>\n");
  AddPage("other.html", "<p>x</p>\n", /*check=*/false);
  AddOther(std::make_unique<THFile>(PathOf("a b.html")));
  AddOther(std::make_unique<THFile>(PathOf("c++.html")));
  AddOther(std::make_unique<THFile>(PathOf("+.html")));
  AddOther(std::make_unique<THFile>(PathOf("%zz.html")));
  AddOther(std::make_unique<THImageFile>(PathOf("image.gif")));

  const auto notListed = [](const std::string& link) {
    return Message{2701, "参照先のファイルがリストにありません - \"" + link + "\"", 0, 0};
  };
  const auto notInTarget = [](const std::string& fragment) {
    return Message{2711, "参照先のページ内にアンカーが見つかりません - \"" + fragment + "\"", 0, 0};
  };
  const auto notInPage = [](const std::string& fragment) {
    return Message{2711, "ページ内にアンカーが見つかりません - \"" + fragment + "\"", 0, 0};
  };
  const auto onNonHtml = [](const std::string& fragment) {
    return Message{
        2716, "HTMLでないファイルに対してアンカーが指定されています - \"" + fragment + "\"", 0, 0};
  };
  const auto caseDiffers = [this](const std::string& name) {
    return Message{3702,
                   "大文字と小文字の違いだけのファイルがリストにあります - \"" + PathOf(name) + "\"",
                   0, 0};
  };
  const Message notAnalysed{3792, "参照先ページが未解析のためアンカーチェックはスキップされました",
                            0, 0};

  const std::vector<LinkCase> cases = {
      {"sub/page.html", {}},
      {"sub/Page.html", {notListed("sub/Page.html"), caseDiffers("sub/page.html")}},
      {"SUB/PAGE.HTML", {notListed("SUB/PAGE.HTML"), caseDiffers("sub/page.html")}},
      {"sub/Page.htm", {notListed("sub/Page.htm")}},
      {"sub/", {notListed("sub/")}},
      {"sub", {notListed("sub")}},
      {"sub\\page.html", {}},
      {"./sub/../sub//page.html", {}},
      {"../" + base + "/sub/page.html", {}},
      {"../page.html", {notListed("../page.html")}},
      {"sub/page.html?q=1", {}},
      {"index.html", {}},
      {"a%20b.html", {}},
      {"a+b.html", {notListed("a+b.html")}},  // "+" is no space in a path
      {"a b.html", {}},
      {"c++.html", {}},
      {"c%2B%2b.html", {}},
      {"%2B.html", {}},
      {"a%2", {notListed("a%2")}},
      {"a%zzb.html", {notListed("a%zzb.html")}},
      {"%zz.html", {}},  // a bad escape: the path is looked up as written
      {"%zz%20.html", {notListed("%zz%20.html")}},
      {"sub%2Fpage.html", {}},
      {"sub/page.html#sec", {}},
      {"sub/page.html?x#sec", {}},
      {"sub/page.html#", {}},
      {"sub/page.html#Sec", {notInTarget("Sec")}},
      {"sub/page.html?q#no#pe", {notInTarget("no#pe")}},
      {"sub/PAGE.html?q#sec", {notListed("sub/PAGE.html"), caseDiffers("sub/page.html")}},
      {"missing.html#sec", {notListed("missing.html")}},
      {"other.html", {}},
      {"other.html#sec", {notAnalysed}},
      {"image.gif#x", {onNonHtml("x")}},
      {"a%20b.html#a%20b", {onNonHtml("a%20b")}},
      {"index.html#top", {}},
      {"index.html#nope", {notInTarget("nope")}},
      {"#top", {}},
      {"?q#top", {}},
      {"#Top", {notInPage("Top")}},
      {"#nope", {notInPage("nope")}},
      {"", {}},
      {"#", {}},
      {"?q", {}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE("link \"" + c.link + "\"");
    index.LocalLinks.clear();
    index.LocalLinks.Add({c.link});
    index.NewErrors();
    index.Level = 0;  // the link check starts again from the syntax level
    const bool broken = std::ranges::any_of(
        c.expected, [](const Message& m) { return m.code == 2701 || m.code == 2711; });
    EXPECT_EQ(index.CheckLinks(list_, true), !broken);
    EXPECT_EQ(Messages(index), c.expected);
    EXPECT_EQ(index.Level, index.SyntaxLevel);
  }
}

// Browsers percent-decode a fragment before they look for it, as UTF-8 and
// (older ones) in the page's code; an image map is found by its name.
TEST_F(LinkCheckTest, FragmentsAreFoundAsWrittenAndPercentDecoded) {
  AddPage("utf8.html", "<p><a name=\"大物\">x</a> <a name=\"%41\">y</a></p>\n");
  const std::string sjisBody = "<p><a name=\"\x91\xe5\x95\xa8\">x</a></p>\n"
                               "<p><img src=\"m.gif\" alt=\"m\" usemap=\"#m1\"></p>\n"
                               "<map name=\"m1\"><area href=\"#\" alt=\"a\"></map>\n";
  const std::string sjisPath = PathOf("sjis.html");
  WriteFileBytes(sjisPath, kStrictDocTypeLine +
                               "<meta http-equiv=\"Content-Type\" "
                               "content=\"text/html; charset=Shift_JIS\">\n<title>t</title>\n" +
                               sjisBody);
  THTMLFile& sjis =
      *list_.Rows(list_.AddRow(std::make_unique<THTMLFile>(sjisPath, CheckerDataTree()))).Html();
  sjis.Check();
  ASSERT_EQ(sjis.CharCode(), ccSJIS);
  const std::vector<int32_t> missing{2711};
  const std::vector<std::pair<std::string, std::vector<int32_t>>> cases = {
      {"utf8.html#大物", {}},
      {"utf8.html#%E5%A4%A7%E7%89%A9", {}},
      {"utf8.html#%e5%a4%a7%e7%89%a9", {}},
      {"utf8.html#%E5%A4%A7", missing},
      {"utf8.html#%41", {}},  // as written
      {"utf8.html#A", missing},
      {"utf8.html#%zz", missing},
      {"#%91%E5%95%A8", {}},  // in the Shift_JIS page's own code
      {"#%E5%A4%A7%E7%89%A9", {}},
      {"#m1", {}},
      {"#M1", missing},
  };
  for (const auto& [link, codes] : cases) {
    SCOPED_TRACE("link \"" + link + "\"");
    sjis.LocalLinks.clear();
    sjis.LocalLinks.Add({link});
    sjis.NewErrors();
    EXPECT_EQ(sjis.CheckLinks(list_, false), codes.empty());
    std::vector<int32_t> found;
    for (const Message& m : Messages(sjis)) found.push_back(m.code);
    EXPECT_EQ(found, codes);
  }
  // A page of unknown code, as a restored record leaves it, tries the
  // Japanese codes.
  THTMLFile& restored = AddPage("restored.html", "<p>x</p>\n", /*check=*/false);
  restored.RestoreResults("t", {}, {"sjis.html#%91%E5%95%A8"}, 9, {});
  restored.NewErrors();
  EXPECT_TRUE(restored.CheckLinks(list_, false));
}

// Relative links under a relative or file: base resolve in the base's
// folder; under a base of another scheme they are not local. The base's own
// href is no link, and a bare fragment stays in the page.
TEST_F(LinkCheckTest, RelativeLinksResolveUnderTheBase) {
  AddPage("sub/a.html", "<p><a name=\"s\">x</a></p>\n");
  AddPage("a.html", "<p>x</p>\n");
  const std::string root = temp_.Path();
  struct BaseCase {
    std::string base;
    std::string link;
    std::vector<int32_t> codes;
  };
  const std::vector<BaseCase> cases = {
      {"", "sub/a.html", {}},
      {"sub/", "a.html#s", {}},
      {"sub/", "../a.html", {}},
      {"sub/index.html?q", "a.html", {}},
      {"sub", "sub/a.html", {}},  // "sub" is a file name: the folder stays
      {"sub/", "sub/a.html", {2701}},
      {"file://" + root + "/sub/", "a.html", {}},
      {"file://localhost" + root + "/sub/x.html", "a.html", {}},
      {"FILE:" + root + "/", "sub/a.html", {}},
      {"file://" + root + "/s%75b/", "a.html", {}},
      {"http://example.com/", "missing.html", {}},
      {"http://example.com/", "#gone", {2711}},
      {"sub/", "#gone", {2711}},
  };
  for (const BaseCase& c : cases) {
    SCOPED_TRACE("base \"" + c.base + "\", link \"" + c.link + "\"");
    const std::string baseElement = c.base.empty() ? "" : "<base href=\"" + c.base + "\">\n";
    const std::string path = PathOf("page.html");
    WriteFileBytes(path, kStrictDocTypeLine + "<title>t</title>\n" + baseElement +
                             "<p><a href=\"" + c.link + "\">x</a></p>\n");
    THTMLFile page(path, CheckerDataTree());
    page.Check();
    EXPECT_EQ(page.Base, c.base);
    page.NewErrors();
    EXPECT_EQ(page.CheckLinks(list_, false), c.codes.empty());
    std::vector<int32_t> found;
    for (const Message& m : Messages(page)) found.push_back(m.code);
    EXPECT_EQ(found, c.codes);
  }
}

// The same links checked as files on disk and as a site served from the
// folder: links from the root and links to folders count only in site mode.
TEST_F(LinkCheckTest, SiteModeResolvesRootLinksAndFindsIndexPages) {
  AddPage("index.html", "<p><a name=\"top\">x</a></p>\n");
  AddPage("diary/index.html", "<p><a name=\"d\">x</a></p>\n");
  AddPage("bbs/old.html", "<p>x</p>\n");
  AddOther(std::make_unique<THImageFile>(PathOf("img/photo.jpg")));
  struct SiteCase {
    std::string link;
    std::vector<int32_t> asFiles;
    std::vector<int32_t> asSite;
  };
  const std::vector<SiteCase> cases = {
      {"/img/photo.jpg", {}, {}},
      {"/img/photo3.jpg", {}, {2701}},
      {"/img/../index.html#top", {}, {}},
      {"/Index.html", {}, {2701, 3702}},
      {"/", {}, {}},
      {"/diary/", {}, {}},
      {"//host/diary/", {}, {}},
      {"../diary/", {2701}, {}},
      {"../diary", {2701}, {}},
      {"../diary/#d", {2701}, {}},
      {"../diary/#gone", {2701}, {2711}},
      {"../diary/?q", {2701}, {}},
      {"../bbs/", {2701}, {2701}},
      {"../img/", {2701}, {2701}},
      {"./", {2701}, {2701}},
      {"../", {2701}, {}},
      {"\\diary\\", {2701}, {}},
  };
  for (const bool site : {false, true}) {
    if (site) list_.Sites.Add(temp_.Path(), {"index.html", "index.htm"});
    for (const SiteCase& c : cases) {
      SCOPED_TRACE((site ? "site, link \"" : "files, link \"") + c.link + "\"");
      const std::string path = PathOf("sub/page.html");
      std::filesystem::create_directories(PathOf("sub"));
      WriteFileBytes(
          path, kStrictDocTypeLine + "<title>t</title>\n<p><a href=\"" + c.link + "\">x</a></p>\n");
      THTMLFile page(path, CheckerDataTree());
      page.Check();
      const size_t value = page.Page.Text->find("href=") + 5;
      page.NewErrors();
      const std::vector<int32_t>& codes = site ? c.asSite : c.asFiles;
      EXPECT_EQ(page.CheckLinks(list_, true), codes.empty());
      std::vector<int32_t> found;
      for (const Message& m : Messages(page)) {
        found.push_back(m.code);
        EXPECT_EQ(m.position, static_cast<int32_t>(value));
        EXPECT_EQ(m.length, static_cast<int32_t>(c.link.size() + 2));
      }
      EXPECT_EQ(found, codes);
    }
  }
}

// A site's root and index pages come from the project file as well, and a
// root-relative base is taken from the site's root.
TEST_F(LinkCheckTest, TheProjectFileMakesAFolderASite) {
  WriteFileBytes(PathOf(".tarvel.ini"), "[site]\nroot=public\nindex=top.html\n");
  AddPage("public/top.html", "<p>x</p>\n");
  AddPage("public/diary/top.html", "<p>x</p>\n");
  THTMLFile& page =
      AddPage("public/diary/a.html",
              "<p><a href=\"/\">1</a><a href=\"./\">2</a><a href=\"/index.html\">3</a>"
              "<a href=\"/diary/\">4</a></p>\n");
  page.NewErrors();
  EXPECT_FALSE(page.CheckLinks(list_, false));
  ASSERT_EQ(page.Errors()->Count(), 1);
  EXPECT_EQ(page.Errors()->Messages(0), "参照先のファイルがリストにありません - \"/index.html\"");

  THTMLFile& based =
      AddPage("public/b.html", "<base href=\"/diary/\"><p><a href=\"top.html\">1</a></p>\n");
  based.NewErrors();
  EXPECT_TRUE(based.CheckLinks(list_, false));
  EXPECT_EQ(based.Errors()->Count(), 0);
}

// In an HTML5 page "#top" (in any case) names the top of the page and "#"
// no place at all; an HTML 4 page keeps the rule that the anchor must exist.
TEST_F(LinkCheckTest, TopIsThePageTopOfAnHtml5Page) {
  const auto add = [this](const std::string& name, const std::string& docType,
                          const std::string& links) -> THTMLFile& {
    const std::string path = PathOf(name);
    WriteFileBytes(path, docType + "<title>t</title>\n<p>" + links + "</p>\n");
    THTMLFile& page =
        *list_.Rows(list_.AddRow(std::make_unique<THTMLFile>(path, CheckerDataTree()))).Html();
    page.Check();
    return page;
  };
  add("five.html", "<!DOCTYPE html>\n", "x");
  add("four.html", kStrictDocTypeLine, "x");
  const std::string links =
      "<a href=\"#top\">1</a><a href=\"#TOP\">2</a><a href=\"#\">3</a>"
      "<a href=\"five.html#Top\">4</a><a href=\"four.html#top\">5</a>"
      "<a href=\"#topp\">6</a>";
  const struct {
    std::string docType;
    std::vector<std::string> missing;  // the fragments reported
  } cases[] = {
      {"<!DOCTYPE html>\n", {"top", "topp"}},
      {kStrictDocTypeLine, {"top", "TOP", "top", "topp"}},
  };
  for (const auto& c : cases) {
    THTMLFile& page = add(c.docType.size() < 20 ? "a5.html" : "a4.html", c.docType, links);
    EXPECT_EQ(page.Html5, c.docType.size() < 20);
    page.NewErrors();
    EXPECT_FALSE(page.CheckLinks(list_, false));
    std::vector<std::string> missing;
    for (const Message& m : Messages(page))
      missing.push_back(m.text.substr(m.text.find('"') + 1, m.text.size() - m.text.find('"') - 2));
    EXPECT_EQ(missing, c.missing) << c.docType;
  }
}

// Addresses in style elements and style attributes are checked like links,
// at their places, with fragments left aside.
TEST_F(LinkCheckTest, StyleSheetAddressesInAPageAreChecked) {
  AddOther(std::make_unique<THImageFile>(PathOf("img/bg.png")));
  THTMLFile& page = AddPage(
      "index.html",
      "<style type=\"text/css\">\n@import \"gone.css\";\nbody{background:url(img/bg.png#x)}\n"
      "p{background:url(http://example.com/a.png)}</style>\n"
      "<p style=\"background: url('img/none.png')\">x</p>\n");
  page.NewErrors();
  EXPECT_FALSE(page.CheckLinks(list_, true));
  const std::string& text = *page.Page.Text;
  std::vector<std::pair<std::string, std::string>> found;  // message, text marked
  for (const Message& m : Messages(page))
    found.emplace_back(m.text,
                       text.substr(static_cast<size_t>(m.position), static_cast<size_t>(m.length)));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"参照先のファイルがリストにありません - \"gone.css\"", "gone.css"},
      {"参照先のファイルがリストにありません - \"img/none.png\"",
       "\"background: url('img/none.png')\""},
  };
  EXPECT_EQ(found, expected);
}

TEST_F(LinkCheckTest, AMissingAnchorSaysWhetherItIsMissingInTheTargetOrTheLinkingPage) {
  AddPage("other.html", "<p>x</p>\n");
  THTMLFile& page =
      AddPage("index.html", "<p><a href=\"other.html#gone\">1</a> <a href=\"#nope\">2</a></p>\n");
  page.NewErrors();
  EXPECT_FALSE(page.CheckLinks(list_, true));
  const THErrors& errors = *page.Errors();
  ASSERT_EQ(errors.Count(), 2);
  EXPECT_EQ(errors.Codes(0), 2711);
  EXPECT_EQ(errors.Defs(0).key, "anchor-missing-in-target");
  EXPECT_EQ(errors.Codes(1), 2711);
  EXPECT_EQ(errors.Defs(1).key, "anchor-missing-in-page");
}

TEST_F(LinkCheckTest, MessagesAboutALinkCarryItsPositionWhenAsked) {
  AddPage("other.html", "<p>x</p>\n", /*check=*/false);
  AddOther(std::make_unique<THImageFile>(PathOf("image.gif")));
  THTMLFile& page = AddPage("index.html",
                            "<p><a href=\"nofile.html\">1</a> <a href=\"#nope\">2</a> "
                            "<a href=\"other.html#x\">3</a> <a href=\"image.gif#x\">4</a></p>\n");
  ASSERT_EQ(page.LocalLinks.size(), 4u);
  const std::string& text = *page.Page.Text;

  page.NewErrors();
  EXPECT_FALSE(page.CheckLinks(list_, true));
  std::vector<Message> messages = Messages(page);
  ASSERT_EQ(messages.size(), 4u);
  // The list is kept in position order, so the message without position
  // comes first.
  EXPECT_EQ(messages[0].code, 2716);
  // The message about a fragment on a non-HTML file carries no position even when positions are
  // asked for.
  EXPECT_EQ(messages[0].position, 0);
  EXPECT_EQ(messages[0].length, 0);
  const std::vector<std::pair<int32_t, std::string>> placed = {
      {2701, "\"nofile.html\""}, {2711, "\"#nope\""}, {3792, "\"other.html#x\""}};
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(messages[i + 1].code, placed[i].first);
    // The marked text is the attribute value with its quotes, cut from the page by the reported
    // offset and length.
    EXPECT_EQ(text.substr(messages[i + 1].position, messages[i + 1].length), placed[i].second);
  }

  page.NewErrors();
  EXPECT_FALSE(page.CheckLinks(list_, false));
  messages = Messages(page);
  ASSERT_EQ(messages.size(), 4u);
  // Without the request all four messages remain but have no place in the text.
  for (const Message& m : messages) EXPECT_EQ(m.position + m.length, 0) << m.code;

  // A link as a check record gives it has no position to carry.
  THLocalLinks restored;
  // Only the value is copied, so HasPosition keeps its default, and asking for positions below has
  // nothing to offer.
  for (const THLocalLink link : page.LocalLinks) restored.Add({link.Value});
  page.LocalLinks = std::move(restored);
  page.NewErrors();
  page.CheckLinks(list_, true);
  for (const Message& m : Messages(page)) EXPECT_EQ(m.position + m.length, 0) << m.code;
}

TEST_F(LinkCheckTest, BrokenLinkLowersTheRowLevel) {
  THTMLFile& page = AddPage("index.html", "<p><a href=\"nofile.html\">1</a></p>\n");
  ASSERT_EQ(page.SyntaxLevel, 9);
  const int32_t row = RowOf(page);
  page.NewErrors();
  // The level is reset before the link check so that it is worked out from this pass alone.
  page.ResetLevel();
  EXPECT_FALSE(page.CheckLinks(list_, false));
  // This step brings the link errors into the level: it drops from 9 to 2, and the icon of the row
  // follows.
  list_.ShowItemLevel(row);
  EXPECT_EQ(page.Level, 2);
  EXPECT_EQ(list_.Rows(row).Icon, riLevel2);
}

TEST_F(LinkCheckTest, UncheckedPageOnlyReportsTheSkip) {
  THTMLFile& page = AddPage("index.html", "<p>x</p>\n", /*check=*/false);
  // Both links would be broken, yet an unchecked page gets a single message about the skip and
  // returns true.
  page.LocalLinks.Add({"nofile.html"});
  page.LocalLinks.Add({"#nope"});
  page.NewErrors();
  EXPECT_TRUE(page.CheckLinks(list_, true));
  EXPECT_EQ(Messages(page),
            (std::vector<Message>{{3791, "リンクチェックはスキップされました", 0, 0}}));
}

TEST_F(LinkCheckTest, MissingFolderRaisesOnlyWithALinkToCheck) {
  THTMLFile& page = AddPage("gone/index.html", "<p><a href=\"x.html\">x</a></p>\n");
  // The page was checked while its folder existed, so its links are still in memory when the
  // folder goes.
  std::filesystem::remove_all(PathOf("gone"));
  page.NewErrors();
  EXPECT_THROW(page.CheckLinks(list_, false), E_THTMLFile_FolderNotFound);

  // With no links left the folder is never asked for, so its absence raises nothing.
  page.LocalLinks.clear();
  page.NewErrors();
  EXPECT_TRUE(page.CheckLinks(list_, false));
  EXPECT_EQ(page.Errors()->Count(), 0);
}

TEST_F(LinkCheckTest, APassAsksForEachFolderOnce) {
  THTMLFile& first = AddPage("sub/a.html", "<p><a href=\"b.html\">b</a></p>\n");
  THTMLFile& second = AddPage("sub/b.html", "<p><a href=\"a.html\">a</a></p>\n");
  THTMLFile& lost = AddPage("gone/c.html", "<p><a href=\"c.html\">c</a></p>\n");
  std::filesystem::remove_all(PathOf("gone"));
  // One memo serves all pages of a pass. It is passed by pointer, and leaving it out makes a check
  // look for itself.
  TFolderMemo folders;
  first.NewErrors();
  EXPECT_TRUE(first.CheckLinks(list_, false, &folders));
  lost.NewErrors();
  // A missing folder still raises when a memo is in use.
  EXPECT_THROW(lost.CheckLinks(list_, false, &folders), E_THTMLFile_FolderNotFound);

  // The memo keeps the answer it found for the folder; a check without it
  // asks the file system.
  std::filesystem::remove_all(PathOf("sub"));
  second.NewErrors();
  // "sub" is gone by now, but the first page stored that it exists, so this check passes on the
  // remembered answer.
  EXPECT_TRUE(second.CheckLinks(list_, false, &folders));
  second.NewErrors();
  EXPECT_THROW(second.CheckLinks(list_, false), E_THTMLFile_FolderNotFound);
}

TEST(FullLinkPathTest, ResolvesLexically) {
  struct Case {
    std::string folder, link, expected;
  };
  // Nothing here touches the disk. "x/../../.." from "/s/d/" goes to "/s/d/x/", back to "/s/d/",
  // then "/s/" and "/", and any further ".." stays at the root. A result that names a folder
  // through "." or ".." ends in a slash, backslashes count as slashes, a leading slash replaces
  // the folder, and a folder without its final slash gets one.
  const std::vector<Case> cases = {
      {"/s/d/", "a.html", "/s/d/a.html"},
      {"/s/d/", "./a.html", "/s/d/a.html"},
      {"/s/d/", ".", "/s/d/"},
      {"/s/d/", "..", "/s/"},
      {"/s/d/", "../a.html", "/s/a.html"},
      {"/s/d/", "../../../../a.html", "/a.html"},
      {"/s/d/", "x/../../..", "/"},
      {"/s/d/", "x//y.html", "/s/d/x/y.html"},
      {"/s/d/", "x\\y\\..\\z.html", "/s/d/x/z.html"},
      {"/s/d/", "sub/", "/s/d/sub/"},
      {"/s/d/", "sub/.", "/s/d/sub/"},
      {"/s/d/", "/x.html", "/x.html"},
      {"/s/d/", "\\x.html", "/x.html"},
      {"/s/d", "a.html", "/s/d/a.html"},
      {"site/", "a.html", "site/a.html"},
      {"site/", "../a.html", "a.html"},
      {"", "a.html", "a.html"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FullLinkPath(c.folder, c.link), c.expected) << c.folder << " + " << c.link;
  // One resolver serves all links of a page: a ".." that climbed out of the
  // folder must not stay climbed for the next link.
  TLinkResolver resolver("/s/d/");
  for (const Case& c : cases) {
    // The resolver is bound to one folder, so cases for other folders do not apply to it.
    if (c.folder != "/s/d/") continue;
    EXPECT_EQ(resolver.Resolve(c.link), c.expected) << c.link;
  }
}

}  // namespace
}  // namespace tarvel
