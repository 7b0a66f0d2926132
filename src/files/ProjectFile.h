// The project file of a site: ".tarvel.ini" in a page's folder or the
// nearest folder above it that has one, an INI text read by the INI store's
// rules. Its section [ignore] maps path patterns, relative to the file's
// folder, to the messages left unreported on the pages they match:
//
//   [ignore]
//   other.html=2641
//   docs/**/*.html=element-unknown,2701
//
// Its [CheckOptions] Strict, when given, switches the strict check for the
// pages it holds for, over the settings ("1" on, "0" off).
//
// Its section [site] makes the pages under a folder a web site (site mode):
// root= names the folder served as "/", relative to the file's folder (the
// file's folder itself when empty), and index= the index pages a folder link
// finds, separated by "," or ";" (by default index.html and index.htm):
//
//   [site]
//   root=public
//   index=index.html,index.htm
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/SiteRoots.h"

namespace tarvel {

// Whether `path` ("/"-separated) matches `pattern`: "*" stands for any run
// of characters within one path segment, "?" for one character but "/",
// and a segment "**" for any number of whole segments, none included.
// Letter case counts. Each kind of star keeps one place to retry from, so a
// match costs at most the product of the two lengths, never more.
bool GlobMatches(std::string_view pattern, std::string_view path);

// The names of a list separated by any of `separators`, each without blanks
// at its ends; empty names are left out.
std::vector<std::string_view> SplitNames(std::string_view list, std::string_view separators = ",");

class TProjectFile {
 public:
  static constexpr std::string_view kFileName = ".tarvel.ini";

  struct Rule {
    std::string pattern;
    std::vector<std::string> names;  // message keys or codes
  };

  // Reads the file at `fileName`. False, with the reason in `reason`, when
  // it exists but cannot be read.
  static bool Read(const std::string& fileName, TProjectFile& project, std::string& reason);

  const std::string& FileName() const { return fileName_; }
  // The rules of [ignore], in the file's order.
  const std::vector<Rule>& IgnoreRules() const { return ignore_; }
  // The strict check's switch; none when the file leaves it to the settings.
  std::optional<bool> Strict() const { return strict_; }
  // The names of every rule whose pattern matches `path`, a full path; none
  // for a path outside the file's folder.
  std::vector<std::string_view> IgnoredFor(std::string_view path) const;
  // The site of [site]; null without that section.
  const TSiteRoot* Site() const { return site_.empty() ? nullptr : &site_.front(); }

 private:
  std::string fileName_;
  std::string folder_;  // ending in "/"
  std::vector<Rule> ignore_;
  std::optional<bool> strict_;
  std::vector<TSiteRoot> site_;  // none or one
};

// The project file of each folder, looked for once a folder: the pages of
// a site share few folders. Threads may ask at the same time.
class TProjectFiles {
 public:
  // The project file that holds for a page in `folder` (a full path ending
  // in "/"); null when there is none, or when it could not be read, which
  // Problems then tells.
  const TProjectFile* For(std::string_view folder) const;
  // One line per project file that could not be read: its name and why.
  std::vector<std::string> Problems() const;

 private:
  const TProjectFile* Lookup(const std::string& folder) const;

  // A cache of what is on disk: asking fills it.
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, const TProjectFile*> byFolder_;
  mutable std::vector<std::unique_ptr<TProjectFile>> files_;
  mutable std::vector<std::string> problems_;
};

}  // namespace tarvel
