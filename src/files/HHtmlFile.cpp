#include "files/HHtmlFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

#include "defs/ProgramSettings.h"
#include "files/CharCode.h"
#include "files/CssLinks.h"
#include "files/FileList.h"
#include "files/FilesMessages.h"
#include "parse/H5TreeBuilder.h"
#include "parse/HElement.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// A link split at its first "#" into the link and the fragment, the link
// then cut before its first "?".
struct SplitLink {
  std::string_view file;
  std::string_view fragment;
};

SplitLink Split(std::string_view value) {
  SplitLink split{value, {}};
  if (const size_t hash = value.find('#'); hash != std::string_view::npos) {
    split.file = value.substr(0, hash);
    split.fragment = value.substr(hash + 1);
  }
  split.file = split.file.substr(0, split.file.find('?'));
  return split;
}

bool FolderExists(const std::string& folder) {
  struct stat info {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A link from the root of the page's host ("/img/a.png"); "//host/..." names
// another host.
bool IsRootLink(std::string_view file) {
  return !file.empty() && IsSeparator(file[0]) && !(file.size() > 1 && IsSeparator(file[1]));
}

// The listed index page of the folder `path` names, with or without its
// final "/"; null when the list holds none of the site's index pages there.
const THFile* IndexPage(const TFileList& list, std::string_view path, const TSiteRoot& site) {
  std::string page(path);
  if (page.empty() || page.back() != '/') page += '/';
  const size_t folderSize = page.size();
  for (const std::string& name : site.IndexFiles) {
    page.resize(folderSize);
    page += name;
    if (const THFile* found = list.FindFile(page)) return found;
  }
  return nullptr;
}

// Adds the segments of `text` to `path` (empty, "/" or segments joined by
// "/", no "/" at the end): empty ones and "." skipped, ".." taking back the
// last one, never past the start.
void AppendSegments(std::string_view text, std::string& path) {
  while (!text.empty()) {
    const auto end = std::ranges::find_if(text, IsSeparator);
    const std::string_view segment(text.begin(), end);
    text = std::string_view(end == text.end() ? end : end + 1, text.end());
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos)
        path.clear();  // "a" becomes ""
      else
        path.resize(slash == 0 ? 1 : slash);  // "/a" becomes "/", "a/b" "a"
      continue;
    }
    if (!path.empty() && path.back() != '/') path += '/';
    path += segment;
  }
}

// The codes a percent-decoded fragment is read in besides UTF-8: the
// page's own, or, for a page whose code is not known (restored from its
// record without being read), each Japanese one.
std::vector<TCharCode> FragmentCodes(TCharCode pageCode) {
  switch (pageCode) {
    case ccUTF8: return {};
    case ccNone:
    case ccAmbiguous:
    case ccBinary: return {ccSJIS, ccEUC, ccJIS};
    default: return {pageCode};
  }
}

// Whether `page` has the anchor a fragment names. Browsers look a fragment
// up as written and percent-decoded, as UTF-8 or in the page's code; the
// HTML standard takes "top" for the top of an HTML5 page.
bool FindsAnchor(const THTMLFile& page, std::string_view fragment, TCharCode linkingCode) {
  if (page.HasAnchor(fragment)) return true;
  if (page.Html5 && LowerAsciiText(fragment) == "top") return true;
  if (fragment.find('%') == std::string_view::npos) return false;
  std::string bytes;
  try {
    bytes = URLPathUnescape(fragment);
  } catch (const EURLUnescapeError&) {
    return false;
  }
  if (page.HasAnchor(bytes)) return true;
  return std::ranges::any_of(FragmentCodes(linkingCode), [&](TCharCode code) {
    return page.HasAnchor(DecodeText(std::string_view(bytes), code));
  });
}

// What a base URL makes of the relative links of its page.
struct BaseFolder {
  bool external = false;  // another scheme: the links leave the local file set
  std::string folder;     // where they resolve; empty for the page's folder
};

// A relative base names a place relative to the page's folder (or, in site
// mode, to the site's root when it begins with "/"), a file: URL a full
// path; either way its links resolve in its folder (the part up to its last
// "/").
BaseFolder FolderOfBase(std::string_view base, std::string_view pageFolder, const TSiteRoot* site) {
  base = base.substr(0, base.find_first_of("?#"));
  if (base.empty()) return {};
  std::string path;
  if (StartsWithScheme(base)) {
    if (!(base.size() >= 5 && LowerAsciiText(base.substr(0, 5)) == "file:")) return {true, {}};
    base.remove_prefix(5);
    if (base.starts_with("//")) {  // an authority: none or localhost
      base.remove_prefix(2);
      base.remove_prefix(std::min(base.find('/'), base.size()));
    }
    path = std::string(base);
  } else if (site != nullptr && IsRootLink(base)) {
    path = FullLinkPath(site->Folder, base.substr(1));
  } else {
    path = FullLinkPath(pageFolder, base);
  }
  try {
    path = URLPathUnescape(path);
  } catch (const EURLUnescapeError&) {
    // kept as written
  }
  path.resize(path.rfind('/') + 1);
  return {false, path};
}

// Whether a page declaring `declared` and read in `read` shows as read: 7-bit
// text reads the same in every code, and ISO-2022-JP has two escapes.
bool SameCode(TCharCode declared, TCharCode read) {
  if (declared == ccNone || read == ccNone) return true;
  const auto announced = [](TCharCode code) { return code == ccJISOld ? ccJIS : code; };
  return announced(declared) == announced(read);
}

}  // namespace

TLinkResolver::TLinkResolver(std::string_view folder) {
  // A page added by a relative path resolves its links relative as well.
  if (!folder.empty() && IsSeparator(folder.front())) folder_.push_back('/');
  AppendSegments(folder, folder_);
}

std::string_view TLinkResolver::Resolve(std::string_view link) {
  if (!link.empty() && IsSeparator(link.front()))
    path_.assign(1, '/');
  else
    path_ = folder_;
  AppendSegments(link, path_);
  // "sub/", "sub/." and "sub/.." name folders: the path keeps its "/". So
  // does the folder itself, named by an empty link.
  const auto lastSeparator = std::ranges::find_if(link.rbegin(), link.rend(), IsSeparator);
  const std::string_view last(lastSeparator.base(), link.end());
  if ((last.empty() || last == "." || last == "..") && !path_.empty() && path_.back() != '/')
    path_ += '/';
  return path_;
}

std::string FullLinkPath(std::string_view folder, std::string_view link) {
  return std::string(TLinkResolver(folder).Resolve(link));
}

bool IsLocalLink(std::string_view value) {
  const std::string_view target = Split(value).file;
  return (!target.starts_with('/') || IsRootLink(target)) && !StartsWithScheme(target);
}

void THLocalLinks::Add(const THLocalLink& link) {
  values_ += link.Value;
  entries_.push_back({static_cast<uint32_t>(values_.size()), link.HasPosition ? link.ValuePos : -1,
                      link.HasPosition ? link.ValueLen : 0});
}

THLocalLink THLocalLinks::operator[](size_t i) const {
  const Entry& entry = entries_[i];
  const uint32_t start = i == 0 ? 0 : entries_[i - 1].valueEnd;
  const std::string_view value(values_.data() + start, entry.valueEnd - start);
  if (entry.valuePos < 0) return {value};
  return {value, true, entry.valuePos, entry.valueLen};
}

void THLocalLinks::clear() {
  values_.clear();
  entries_.clear();
}

void THLocalLinks::ShrinkToFit() {
  values_.shrink_to_fit();
  entries_.shrink_to_fit();
}

void THTMLFile::CloseEditor() {
  THTextFile::CloseEditor();
  FreeTree();
  FreeErrors();
}

void THTMLFile::Check(const YieldHook& pump, THRuleBook* book) {
  FreeTree();
  FreeErrors();
  inline_.reset();
  SuppressedSyntax = SuppressedLinks = 0;
  Page.Results.Title.clear();
  SourceText text = SharedText();
  anchorOrder_.clear();  // the check refills the anchors it indexes
  try {
    CheckPageText(std::move(text), Definitions, pump, Page, book, StrictMode());
  } catch (...) {
    IndexAnchors();  // whatever the anchors hold now
    throw;
  }
  IndexAnchors();
  if (Page.Errors->LowestLevel() != 0) ReportCharCode();
  Base = BaseHref();
  Html5 = Page.Parser && Page.Parser->DocTypeLabel == kHtml5Label;
  CollectLocalLinks();
  CollectStyleLinks();
  inline_ = Page.Parser && Page.Text ? TInlineSuppression::Of(Page.Parser->Comments(), *Page.Text)
                                     : nullptr;
  // A page that is no HTML document leaves the results as they were, but
  // its verdict is final all the same, also when it is not reported: it is
  // recorded like any other page.
  if (Page.Errors->LowestLevel() == 0) SetChecked(true);
  SuppressedSyntax = Suppress();
  SyntaxLevel = Page.Errors->LowestLevel();
  Level = std::min(Level, SyntaxLevel);
  // The stamp of the bytes checked: a file changed since it was read must
  // not have its new stamp recorded with the old text's results.
  if (Checked()) CheckedAge = LoadedAge();
  CheckedStrict = Page.Parser->StrictMode();
}

bool THTMLFile::StrictMode() const {
  const TProjectFile* project =
      Suppression == nullptr
          ? nullptr
          : Suppression->Projects.For(FileName.substr(0, FileName.rfind('/') + 1));
  const std::optional<bool> strict = project != nullptr ? project->Strict() : std::nullopt;
  return strict.value_or(StrictCheckSetting(Definitions));
}

bool THTMLFile::CheckedInCurrentMode() const { return CheckedStrict == StrictMode(); }

void THTMLFile::CollectLocalLinks() {
  LocalLinks.clear();
  for (const THLink& link : Links()) {
    if (!IsLocalLink(link.Value)) continue;
    if (link.Attribute == nullptr)
      LocalLinks.Add({link.Value});
    else
      LocalLinks.Add({link.Value, true, link.Attribute->ValuePos, link.Attribute->ValueLen});
  }
}

// The declaration is read from the text checked, so an edit of it shows at
// the next check. A page a browser reads in its declared code although its
// bytes are another's shows garbled: the message names the bytes' code.
void THTMLFile::ReportCharCode() {
  const TCharCode declared = DeclaredCharCode(*Page.Text);
  const TCharCode read = CharCode();
  if (!InvalidBytes() && SameCode(declared, read)) return;
  const std::string_view declaredName =
      declared == ccNone ? FilesText::NoDeclaration : CharCodeName(declared);
  const TCharCode bytes = BytesCharCode();
  if (!SameCode(bytes, read))
    Report(*Page.Errors, LinkMsg::CodeNotDeclared, {declaredName, CharCodeName(bytes)}, 0, 0);
  else if (InvalidBytes())
    Report(*Page.Errors, LinkMsg::BytesInNoCode, {declaredName, CharCodeName(read)}, 0, 0);
  else
    Report(*Page.Errors, LinkMsg::CodeNotDeclared, {declaredName, CharCodeName(read)}, 0, 0);
}

// Most pages hold no style sheet address at all: a look for one spares
// them the walk over the elements.
void THTMLFile::CollectStyleLinks() {
  if (!Page.Parser || !Page.Text) return;
  const std::string& text = *Page.Text;
  if (text.find("url(") == std::string::npos && text.find("URL(") == std::string::npos &&
      text.find("@import") == std::string::npos)
    return;
  for (const THElement* node : Page.Parser->Nodes()) {
    if (node->Kind != nkElement) continue;
    if (const int32_t i = node->IndexOfAttribute("style"); i >= 0) {
      // The value as read (references resolved) is scanned; the message
      // marks the whole value as written.
      const THAttribute& style = *node->Attribute(i);
      AddCssLinks(style.Value, style.ValuePos, false, style.ValueLen);
    }
    if (node->Name != "style") continue;
    for (const THElement* child : node->Children)
      if (child->Kind == nkText || child->Kind == nkScript)
        AddCssLinks(std::string_view(text).substr(static_cast<size_t>(child->TextPos),
                                                  static_cast<size_t>(child->TextLen)),
                    child->TextPos, true, 0);
  }
}

void THTMLFile::CollectSheetLinks(std::string_view css) {
  LocalLinks.clear();
  AddCssLinks(css, 0, true, 0);
}

void THTMLFile::AddCssLinks(std::string_view css, int32_t pos, bool exact, int32_t spanLen) {
  for (const TCssLink& link : CssLinks(css)) {
    // A fragment in a style sheet's address names no anchor.
    const std::string_view value = link.Value.substr(0, link.Value.find('#'));
    if (value.empty() || !IsLocalLink(value)) continue;
    if (exact)
      LocalLinks.Add({value, true, pos + static_cast<int32_t>(link.Pos),
                      static_cast<int32_t>(link.Value.size())});
    else
      LocalLinks.Add({value, true, pos, spanLen});
  }
}

std::string THTMLFile::BaseHref() const {
  // The validation collected the href of every base element among the
  // links, in page order: no second walk over the elements.
  for (const THLink& link : Links()) {
    const THAttribute* attribute = link.Attribute;
    if (attribute != nullptr && attribute->Owner != nullptr && attribute->Owner->Name == "base" &&
        attribute->Name == "href")
      return link.Value;
  }
  return {};
}

bool TFolderMemo::Exists(const std::string& folder) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto known = known_.find(folder); known != known_.end()) return known->second;
  }
  // Asked without the lock: the other threads go on meanwhile, and two that
  // ask at once get the same answer.
  const bool exists = FolderExists(folder);
  const std::lock_guard lock(mutex_);
  known_.try_emplace(folder, exists);
  return exists;
}

int32_t THTMLFile::Suppress() {
  return Suppression ? Suppression->Apply(*Page.Errors, FileName, inline_.get()) : 0;
}

bool THTMLFile::CheckLinks(const TFileList& list, bool withPositions, TFolderMemo* folders) {
  // The syntax messages in the list passed the same rules already, so what
  // goes now is link messages.
  const int32_t syntaxCount = Page.Errors->Count();
  bool result = ReportLinks(list, withPositions, folders);
  SuppressedLinks = 0;
  if (Page.Errors->Count() == syntaxCount) return result;
  SuppressedLinks = Suppress();
  if (SuppressedLinks == 0 || result) return result;
  // A broken link whose message was suppressed does not mark the row.
  for (int32_t i = 0; i < Page.Errors->Count(); ++i)
    if (Page.Errors->Defs(i).brokenLink) return false;
  return true;
}

bool THTMLFile::ReportLinks(const TFileList& list, bool withPositions, TFolderMemo* folders) {
  bool result = true;
  Level = SyntaxLevel;
  THErrors& errors = *Page.Errors;
  if (!Checked()) {
    Report(errors, LinkMsg::CheckSkipped, {}, 0, 0);
    return result;
  }
  const std::string folder(Folder());
  bool folderChecked = false;
  const TSiteRoot* site = list.SiteFor(FileName);
  const BaseFolder base = FolderOfBase(Base, folder, site);
  TLinkResolver resolver(base.folder.empty() ? folder : base.folder);
  TLinkResolver rootResolver(site != nullptr ? site->Folder : "/");
  // The base's own href is a link of the page, not one under the base.
  bool baseSkipped = Base.empty();
  for (const THLocalLink link : LocalLinks) {
    if (!baseSkipped && link.Value == Base) {
      baseSkipped = true;
      continue;
    }
    const int32_t position = withPositions && link.HasPosition ? link.ValuePos : 0;
    const int32_t length = withPositions && link.HasPosition ? link.ValueLen : 0;
    if (!folderChecked) {
      if (!(folders != nullptr ? folders->Exists(folder) : FolderExists(folder)))
        throw E_THTMLFile_FolderNotFound();
      folderChecked = true;
    }
    const SplitLink split = Split(link.Value);
    bool broken = false;
    if (!split.file.empty() && base.external) continue;
    // Without a site, a link from the root names no file of the pages.
    const bool fromRoot = split.file.starts_with('/');
    if (fromRoot && site == nullptr) continue;
    if (!split.file.empty()) {
      std::string_view path = split.file;
      std::string unescaped;
      if (path.find('%') != std::string_view::npos) {  // else it unescapes to itself
        try {
          unescaped = URLPathUnescape(path);
          path = unescaped;
        } catch (const EURLUnescapeError&) {
          // the link is looked up as written
        }
      }
      const std::string_view full = fromRoot || (site != nullptr && IsRootLink(path))
                                        ? rootResolver.Resolve(path.substr(1))
                                        : resolver.Resolve(path);
      const THFile* target = list.FindFile(full);
      if (target == nullptr && site != nullptr) target = IndexPage(list, full, *site);
      if (target != nullptr) target->MarkLinked();
      if (target == nullptr) {
        broken = Report(errors, LinkMsg::FileNotListed, {split.file}, position, length);
        if (const THFile* near = list.FindFileFoldingCase(full))
          Report(errors, LinkMsg::CaseOnlyDiffers, {near->FileName}, position, length);
      } else if (!split.fragment.empty()) {
        const auto* page = dynamic_cast<const THTMLFile*>(target);
        if (page == nullptr)
          Report(errors, LinkMsg::AnchorOnNonHtml, {split.fragment}, 0, 0);
        else if (!page->Checked())
          Report(errors, LinkMsg::TargetNotAnalysed, {}, position, length);
        else if (!FindsAnchor(*page, split.fragment, CharCode()))
          broken = Report(errors, LinkMsg::AnchorNotInTarget, {split.fragment}, position, length);
      }
    } else if (!split.fragment.empty() && !FindsAnchor(*this, split.fragment, CharCode())) {
      broken = Report(errors, LinkMsg::AnchorNotInPage, {split.fragment}, position, length);
    }
    if (broken) result = false;
  }
  return result;
}

void THTMLFile::RestoreResults(std::string title, const std::vector<std::string>& anchors,
                               const std::vector<std::string>& localLinks, int32_t syntaxLevel,
                               TFileStamp checkedAge) {
  Page.Results.Title = std::move(title);
  Page.Results.Anchors.clear();
  for (const std::string& anchor : anchors) Page.Results.Anchors.push_back({anchor, nullptr});
  IndexAnchors();
  LocalLinks.clear();
  for (const std::string& link : localLinks) LocalLinks.Add({link});
  SyntaxLevel = syntaxLevel;
  CheckedAge = checkedAge;
  CheckedStrict = StrictMode();
  Page.Results.Checked = true;
}

void THTMLFile::ForgetResults() {
  Page.Results.Anchors.clear();
  Base.clear();
  Html5 = false;
  IndexAnchors();
  LocalLinks.clear();
  ResetLevel();
}

bool THTMLFile::HasAnchor(std::string_view name) const {
  return std::ranges::binary_search(
      anchorOrder_, name, {}, [this](uint32_t i) { return std::string_view(Anchors()[i].Value); });
}

void THTMLFile::ShrinkResults() {
  Page.Results.Anchors.shrink_to_fit();
  LocalLinks.ShrinkToFit();
}

void THTMLFile::IndexAnchors() {
  std::vector<uint32_t> order(Anchors().size());
  std::iota(order.begin(), order.end(), 0u);
  std::ranges::sort(order, {}, [this](uint32_t i) { return std::string_view(Anchors()[i].Value); });
  anchorOrder_ = std::move(order);
}

int32_t THTMLFile::UpdateLevel() {
  if (Page.Errors) Level = std::min(Level, Page.Errors->LowestLevel());
  return Level;
}

}  // namespace tarvel
