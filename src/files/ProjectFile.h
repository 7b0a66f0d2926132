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
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvel {

// Whether `path` ("/"-separated) matches `pattern`: "*" stands for any run
// of characters within one path segment, "?" for one character but "/",
// and a segment "**" for any number of whole segments, none included.
// Letter case counts. Each kind of star keeps one place to retry from, so a
// match costs at most the product of the two lengths, never more.
bool GlobMatches(std::string_view pattern, std::string_view path);

// The comma-separated names of a list, each without blanks at its ends;
// empty names are left out.
std::vector<std::string_view> SplitNames(std::string_view list);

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

 private:
  std::string fileName_;
  std::string folder_;  // ending in "/"
  std::vector<Rule> ignore_;
  std::optional<bool> strict_;
};

// The project file of each folder, looked for once a folder: the pages of
// a site share few folders. Threads may ask at the same time.
class TProjectFiles {
 public:
  // The project file that holds for a page in `folder` (a full path ending
  // in "/"); null when there is none, or when it could not be read, which
  // Problems then tells.
  const TProjectFile* For(std::string_view folder);
  // One line per project file that could not be read: its name and why.
  std::vector<std::string> Problems() const;

 private:
  const TProjectFile* Lookup(const std::string& folder);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, const TProjectFile*> byFolder_;
  std::vector<std::unique_ptr<TProjectFile>> files_;
  std::vector<std::string> problems_;
};

}  // namespace tarvel
