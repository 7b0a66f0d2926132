#include "BenchSupport.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "defs/TextResources.h"
#include "files/ListFilesUp.h"

namespace tarvel::bench {
namespace {

namespace fs = std::filesystem;

// Characters every one of the four codes holds (JIS X 0208).
constexpr std::string_view kNouns[] = {
    "サイト", "文書",   "検査",     "設定", "画面",     "情報",       "利用者", "製品",
    "案内",   "会社",   "記事",     "資料", "更新",     "一覧",       "質問",   "回答",
    "地図",   "連絡先", "営業時間", "価格", "お知らせ", "文字コード", "見出し", "東京"};
constexpr std::string_view kPhrases[] = {
    "を確認します",   "について説明します", "が変更されました", "をご覧ください",
    "を追加しました", "は次のとおりです",   "にご注意ください", "を受け付けています",
    "を公開しました", "はありません"};
constexpr std::string_view kInline[] = {"em", "strong", "code", "span", "abbr", "cite", "kbd"};

struct DocKindInfo {
  std::string_view name;
  std::string_view docType;  // empty: none
  bool xhtml;
};

// Indexed by the value of DocKind, so the rows must stay in the order of its enumerators; a
// missing row would still compile and leave an empty one at the end.
constexpr DocKindInfo kDocKinds[kDocKindCount] = {
    {"HTML 4.01 Strict",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
     "\"http://www.w3.org/TR/html4/strict.dtd\">",
     false},
    {"HTML 4.01 Transitional",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
     "\"http://www.w3.org/TR/html4/loose.dtd\">",
     false},
    {"HTML 4.01 Frameset",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
     "\"http://www.w3.org/TR/html4/frameset.dtd\">",
     false},
    {"XHTML 1.0 Strict",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
     true},
    {"XHTML 1.0 Transitional",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
     true},
    {"no DOCTYPE", "", false},
    {"<!DOCTYPE html>", "<!DOCTYPE html>", false},
};

const DocKindInfo& Info(DocKind kind) { return kDocKinds[static_cast<int32_t>(kind)]; }

// Builds one page and is then spent, since Build moves the buffer out. It keeps a reference to the
// caller's links, which must outlive it; BuildPage meets both by using a temporary.
class PageWriter {
 public:
  PageWriter(DocKind kind, uint32_t seed, const std::vector<std::string>& links)
      : info_(Info(kind)), frameset_(kind == DocKind::kFrameset), rng_(seed), links_(links) {}

  std::string Build(size_t size, std::string_view charset);

 private:
  template <size_t N>
  std::string Pick(const std::string_view (&words)[N]) {
    return std::string(words[rng_() % N]);
  }
  bool Chance(uint32_t percent) { return rng_() % 100 < percent; }
  void Line(std::string_view text) { (out_ += text) += "\r\n"; }
  std::string Sentence() { return Pick(kNouns) + "の" + Pick(kNouns) + Pick(kPhrases) + "。"; }
  // Prose with inline elements and, now and then, the next link.
  std::string Inline();
  // An element without content: "<br>" in HTML, "<br />" in XHTML.
  std::string Empty(std::string_view tag) const {
    std::string element = "<";
    return element.append(tag).append(info_.xhtml ? " />" : ">");
  }
  // The end tag; HTML may leave it out.
  std::string End(std::string_view tag) {
    // XHTML fails the first test, so only HTML pages spend a draw here and lose about 30 in 100 of
    // these end tags.
    return !info_.xhtml && Chance(30) ? "" : "</" + std::string(tag) + ">";
  }
  // Hands out the links in their given order, each once; after the last it gives "#top", the
  // anchor that Build puts in the h1.
  std::string NextLink() { return nextLink_ < links_.size() ? links_[nextLink_++] : "#top"; }

  void Head(std::string_view charset);
  void Block();
  void Heading();
  void Paragraph() { Line("<p>" + Inline() + End("p")); }
  void List();
  void Table();
  void Form();
  void Script();
  void Fault();
  void RemainingLinks();

  const DocKindInfo& info_;
  const bool frameset_;
  std::mt19937 rng_;
  const std::vector<std::string>& links_;
  size_t nextLink_ = 0;
  int32_t headings_ = 0;
  int32_t fields_ = 0;
  std::string out_;
};

std::string PageWriter::Build(size_t size, std::string_view charset) {
  out_.reserve(size + 4096 + links_.size() * 64);
  // The XML declaration has to come first in the document, before the DOCTYPE. About half the
  // XHTML pages get one.
  if (info_.xhtml && Chance(50))
    Line("<?xml version=\"1.0\" encoding=\"" + std::string(charset) + "\"?>");
  if (!info_.docType.empty()) Line(info_.docType);
  Line(info_.xhtml ? "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">"
                   : "<html lang=\"ja\">");
  Head(charset);
  if (frameset_) {
    Line("<frameset cols=\"25%,*\">");
    for (int i = 0; i < 2; ++i)
      Line("<frame src=\"" + NextLink() + "\" name=\"f" + std::to_string(i) + "\">");
    Line("<noframes><body>");
  } else {
    Line("<body>");
  }
  // The h1 does not count towards kMinHeadings. The loop after it tests the size between blocks,
  // so a page may overshoot. Even a `size` of 0 needs 3 headings, which at 3 in 16 blocks takes
  // about 16 blocks on average.
  Line("<h1><a name=\"top\">" + Sentence() + "</a></h1>");
  while (out_.size() < size || headings_ < kMinHeadings) Block();
  RemainingLinks();
  Line("<p><a href=\"#top\">ページの先頭へ</a></p>");
  Line(frameset_ ? "</body></noframes></frameset>" : "</body>");
  Line("</html>");
  return std::move(out_);
}

void PageWriter::Head(std::string_view charset) {
  Line("<head>");
  if (info_.docType == "<!DOCTYPE html>")
    Line("<meta charset=\"" + std::string(charset) + "\">");
  else
    Line(Empty("meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
               std::string(charset) + "\""));
  Line("<title>" + Sentence() + "</title>");
  Line("</head>");
}

// Of 16 equally likely values, 3 give a heading, 5 a paragraph, 2 a list, 1 each a table, form,
// script or comment, and 14 and 15 a fault.
void PageWriter::Block() {
  switch (rng_() % 16) {
    case 0:
    case 1:
    case 2: Heading(); break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: Paragraph(); break;
    case 8:
    case 9: List(); break;
    case 10: Table(); break;
    case 11: Form(); break;
    case 12: Script(); break;
    case 13: Line("<!-- " + Pick(kNouns) + " -->"); break;
    default: Fault(); break;
  }
}

// Levels run from h2 to h4. Both forms use up a number, so three headings always leave the anchors
// sec1 to sec3, by name or by id; SiteLinks relies on that.
void PageWriter::Heading() {
  const std::string level = std::to_string(2 + rng_() % 3);
  const std::string id = "sec" + std::to_string(++headings_);
  if (Chance(30))
    Line("<h" + level + "><a name=\"" + id + "\">" + Sentence() + "</a></h" + level + ">");
  else
    Line("<h" + level + " id=\"" + id + "\">" + Sentence() + "</h" + level + ">");
}

std::string PageWriter::Inline() {
  std::string text = Sentence();
  for (uint32_t i = 0, count = 1 + rng_() % 3; i < count; ++i) {
    const std::string tag = Pick(kInline);
    text += "<" + tag + ">" + Pick(kNouns) + "</" + tag + ">" + Sentence();
  }
  if (nextLink_ < links_.size() && Chance(60))
    text += "<a href=\"" + NextLink() + "\">" + Pick(kNouns) + "</a>";
  return text;
}

void PageWriter::List() {
  const std::string tag = Chance(50) ? "ul" : "ol";
  Line("<" + tag + ">");
  for (uint32_t i = 0, count = 3 + rng_() % 4; i < count; ++i) Line("<li>" + Inline() + End("li"));
  Line("</" + tag + ">");
}

void PageWriter::Table() {
  const uint32_t columns = 2 + rng_() % 4;
  Line("<table summary=\"" + Pick(kNouns) + "\" border=\"1\">");
  Line("<caption>" + Pick(kNouns) + "の一覧</caption>");
  std::string head = "<thead><tr>";
  for (uint32_t c = 0; c < columns; ++c) head += "<th>" + Pick(kNouns) + "</th>";
  Line(head + "</tr></thead>");
  Line("<tbody>");
  for (uint32_t r = 0, rows = 2 + rng_() % 5; r < rows; ++r) {
    std::string row = "<tr>";
    for (uint32_t c = 0; c < columns; ++c) row += "<td>" + Pick(kNouns) + End("td");
    Line(row + End("tr"));
  }
  Line("</tbody></table>");
}

void PageWriter::Form() {
  const std::string id = "f" + std::to_string(++fields_);
  Line("<form action=\"/cgi-bin/search.cgi\" method=\"get\">");
  Line("<p><label for=\"" + id + "\">" + Pick(kNouns) + "</label> " +
       Empty("input type=\"text\" name=\"q\" id=\"" + id + "\" size=\"20\""));
  std::string select = "<select name=\"s\">";
  for (int i = 0; i < 3; ++i)
    select += "<option value=\"" + std::to_string(i) + "\">" + Pick(kNouns) + "</option>";
  Line(select + "</select>");
  Line("<textarea name=\"t\" rows=\"3\" cols=\"40\">" + Sentence() + "</textarea>");
  Line(Empty("input type=\"submit\" value=\"送信\"") + "</p>");
  Line("</form>");
}

void PageWriter::Script() {
  Line("<script type=\"text/javascript\">");
  // In XHTML the script is parsed like other text, so its < and && need a CDATA section; HTML gets
  // the old comment wrapping instead.
  Line(info_.xhtml ? "//<![CDATA[" : "<!--");
  Line("if (a < b && c > 0) {");
  Line("  document.write(\"<p>\" + a + \"</p>\");");
  Line("}");
  Line(info_.xhtml ? "//]]>" : "//-->");
  Line("</script>");
}

// The faults a hand-written page typically has.
void PageWriter::Fault() {
  const std::string word = Pick(kNouns);
  // In order: an unclosed b, crossed end tags, an unknown attribute, an id repeating the first
  // heading's anchor, a bare < and a bare &.
  switch (rng_() % 6) {
    case 0: Line("<p>" + Sentence() + "<b>" + word + Sentence() + "</p>"); break;
    case 1: Line("<p><b><i>" + word + "</b></i>" + Sentence() + "</p>"); break;
    case 2: Line("<p colour=\"red\">" + Sentence() + "</p>"); break;
    case 3: Line("<div id=\"sec1\">" + Sentence() + "</div>"); break;
    case 4: Line("<p>" + word + " 1 < 2 " + Sentence() + "</p>"); break;
    default: Line("<p>" + word + " & " + word + "</p>"); break;
  }
}

void PageWriter::RemainingLinks() {
  if (nextLink_ >= links_.size()) return;
  Line("<ul>");
  while (nextLink_ < links_.size())
    Line("<li><a href=\"" + NextLink() + "\">" + Pick(kNouns) + "</a></li>");
  Line("</ul>");
}

// --- Sites ---------------------------------------------------------------------

constexpr int32_t kPagesPerFolder = 50;

// The folder of page `page` relative to the site, "." for its top.
std::string SiteFolder(int32_t page) {
  // The first 50 pages lie at the top. Page 470 is in group 9, so its folder is area1/f9; keeping
  // the group in the name stops groups 1 and 9 from sharing a folder.
  const int32_t group = page / kPagesPerFolder;
  if (group == 0) return ".";
  return "area" + std::to_string(group % 8) + "/f" + std::to_string(group);
}

std::string SitePage(int32_t page) {
  return SiteFolder(page) + "/p" + std::to_string(page) + ".html";
}

// Normalizing first turns "./p3.html" into "p3.html". Seen from area1/f1 that becomes
// "../../p3.html"; seen from "." it stays as it is, since a lone dot adds no step up.
std::string Relative(const std::string& target, const std::string& fromFolder) {
  return fs::path(target).lexically_normal().lexically_relative(fromFolder).generic_string();
}

std::vector<std::string> SiteLinks(int32_t page, int32_t pages, int32_t count, std::mt19937& rng) {
  const std::string folder = SiteFolder(page);
  // For page 470 of 475 the folder starts at 450 and holds 25 pages, not 50; without the min,
  // links meant to resolve could aim at pages that are never written.
  const int32_t folderStart = page / kPagesPerFolder * kPagesPerFolder;
  const int32_t folderSize = std::min(kPagesPerFolder, pages - folderStart);
  std::vector<std::string> links;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t roll = rng() % 100;
    const int32_t target = rng() % 2 == 0 ? folderStart + static_cast<int32_t>(rng() % folderSize)
                                          : static_cast<int32_t>(rng() % pages);
    const std::string fragment = "sec" + std::to_string(1 + rng() % kMinHeadings);
    // Rolls 0 to 2 give a missing file, 3 to 5 a missing anchor, 6 and 7 the style sheet, 8 and 9
    // the image. From 10 on it is a page link, with a fragment up to 39; a page that draws itself
    // gets the bare fragment.
    if (roll < 3)
      links.push_back("nofile" + std::to_string(rng() % 100) + ".html");
    else if (roll < 6)
      links.push_back(Relative(SitePage(target), folder) + "#nosuch");
    else if (roll < 10)
      links.push_back(Relative(roll < 8 ? "style.css" : "logo.png", folder));
    else if (target == page)
      links.push_back("#" + fragment);
    else
      links.push_back(Relative(SitePage(target), folder) + (roll < 40 ? "#" + fragment : ""));
  }
  return links;
}

}  // namespace

const TDataNode& DataTree() {
  // A function-local static: the first call builds the tree, even when several threads call at
  // once, and later calls share it.
  static const std::unique_ptr<TDataNode> tree = [] {
    std::unique_ptr<TDataNode> root = InitSettingsTree();
    root->SetText(TextResourceCheckers());
    return root;
  }();
  return *tree;
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "tarvel-bench-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable buffer, and `pattern` then holds
  // the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // remove_all without an error_code could throw, and a throw leaving a destructor ends the
  // program. Symbolic links are removed themselves, not followed.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // Binary, so that CR LF and the encoded bytes reach the disk unchanged. The test after the write
  // also catches a failed open.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string_view DocKindName(DocKind kind) { return Info(kind).name; }

std::string BuildPage(DocKind kind, uint32_t seed, size_t size,
                      const std::vector<std::string>& links, std::string_view charset) {
  return PageWriter(kind, seed, links).Build(size, charset);
}

std::string_view CharsetName(TCharCode code) {
  switch (code) {
    case ccSJIS: return "Shift_JIS";
    case ccEUC: return "EUC-JP";
    case ccJIS: return "ISO-2022-JP";
    default: return "UTF-8";
  }
}

SiteSize WriteSite(const std::string& folder, int32_t pages, int32_t linksPerPage, uint32_t seed) {
  std::mt19937 rng(seed);
  SiteSize site;
  for (int32_t page = 0; page < pages; ++page) {
    const std::vector<std::string> links = SiteLinks(page, pages, linksPerPage, rng);
    const auto kind = static_cast<DocKind>(rng() % kDocKindCount);
    const TCharCode code = kPageCodes[rng() % std::size(kPageCodes)];
    // The same `code` sets the announced charset and the encoding, so the two agree. The size
    // asked for is 2500 to 5999 bytes, before encoding.
    const std::string bytes =
        EncodeText(BuildPage(kind, rng(), 2500 + rng() % 3500, links, CharsetName(code)), code);
    WriteFile(folder + "/" + SitePage(page), bytes);
    site.bytes += static_cast<int64_t>(bytes.size());
    site.links += static_cast<int64_t>(links.size());
  }
  site.pages = pages;
  // SiteLinks aims some links at these two files, so they must lie at the top of the site. Neither
  // counts in `site.bytes`.
  WriteFile(folder + "/style.css", "body { margin: 0 1em; }\r\n");
  WriteFile(folder + "/logo.png", "\x89PNG\r\n\x1A\n");
  return site;
}

std::vector<std::string> ListSiteFiles(const std::string& folder) {
  std::vector<std::string> listed;
  ListFiles(folder, listed, true, true, true);
  std::erase_if(listed, [](const std::string& path) { return path.ends_with('/'); });
  return listed;
}

CheckedList::CheckedList(const std::vector<std::string>& files) {
  list_.AddFileList(files);
  TSilentProgress progress;
  TCheckRun run(list_, progress);
  run.ChkLinks = false;
  run.Execute(CoreCount());
}

int32_t CoreCount() {
  // hardware_concurrency may return 0 when the number is unknown.
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

double PeakRssMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so 204800 becomes 200.0. It is a high-water mark and does not
  // fall between benchmarks in one process.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void ReportTimes(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-34s least %8.2f ms  median %8.2f ms\n", what, times.front(),
              times[times.size() / 2]);
}

}  // namespace tarvel::bench
