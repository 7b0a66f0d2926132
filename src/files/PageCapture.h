// What a check job keeps of a page checked in its run: the syntax step's
// messages and the places they and the links stand at, taken while the
// page's text and tree still exist, to be merged with the link messages
// once the link pass is done.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/HHtmlFile.h"
#include "parse/LineCounter.h"
#include "parse/MessageDef.h"

namespace tarvel {

// Texts that many page captures share, each kept once: the same message
// texts come back on page after page. Pages are captured on the workers of
// the syntax pass, so it locks.
class TTextPool {
 public:
  using Id = uint32_t;
  Id Intern(std::string_view text);
  // Valid as long as the pool.
  std::string_view Text(Id id) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;                 // never moves its strings
  std::unordered_map<std::string_view, Id> ids_;  // keys view texts_
};

// The links of a checked page besides its local ones, each with its place
// among all the page's links. The page record keeps the local links for the
// link pass, so the capture reads them back from there rather than holding
// a second copy of most of a site's links.
class TOtherLinks {
 public:
  // Those of a page's links, as its check found them, that are not local
  // (IsLocalLink).
  static TOtherLinks Of(const std::vector<THLink>& links);
  // All the page's links in their order: these with `local`, the local links
  // that the same check kept. The views are valid as long as both.
  std::vector<std::string_view> With(const THLocalLinks& local) const;

 private:
  // Each link in turn: its index among all the page's links and the length
  // of its value, four bytes each, then the value. One text, so that the
  // capture of every row, links or not, is no larger for it.
  std::string packed_;
};

// A message as a report shows it. Positions are 0-based byte offsets into
// the page's editing form; `start` and `end` are the places of the first
// byte of the span and of the byte after it. The views are valid while the
// job hands the row over.
struct TReportedMessage {
  const TMessageDef* def;
  std::string_view text;
  int32_t position;
  int32_t length;
  TTextPlace start;
  TTextPlace end;  // with Extras::spanEnds; line 1, column 1 otherwise
  // The text of the start's line, without its break, when the page was
  // captured with its lines; empty otherwise.
  std::string_view startLine;
};

struct TPageCapture {
  // A site's worth of captures waits in memory for the link pass: message
  // texts are pool entries, and every list is allocated once, at its size.
  struct Message {
    int32_t position;
    int32_t length;
    TTextPool::Id text;
    uint16_t row;  // in MessageCatalogue()
  };
  struct Place {
    int32_t offset;
    TTextPlace at;
  };
  struct Lines {
    // Where the line of places[i] is written in `texts`.
    struct Line {
      uint32_t start;
      uint32_t length;
    };
    std::vector<Line> ofPlaces;
    std::string texts;  // the lines the places stand on, each once
  };

  // What to keep besides the messages and their places.
  // Each costs time or memory on every page, so only a report that uses
  // one asks for it.
  struct Extras {
    bool otherLinks = false;  // the links that the page record does not keep
    bool spanEnds = false;    // the place where each span ends
    bool lines = false;       // the text of every line a message can start on
  };

  // Captures the page right after its check, before its tree, messages and
  // text are freed: the messages and the place of every offset that a
  // syntax or link message can start at, with the `extras` asked for.
  // The page's messages must be rows of MessageCatalogue().
  static TPageCapture Of(const THTMLFile& page, TTextPool& texts, Extras extras);
  // The capture of a style sheet's link messages, placed in its text: no
  // page was analysed.
  static TPageCapture OfSheet(const THErrors& messages, std::string_view text, TTextPool& texts,
                              Extras extras);

  // The syntax messages captured and the link messages in `links` together,
  // in the order, and up to the number, that one message list would hold
  // them: by position, a link message after the syntax messages at its
  // position or before it.
  std::vector<TReportedMessage> Merge(const THErrors* links, const TTextPool& texts) const;

  bool analysed = false;      // checked in this run
  bool sheet = false;         // a style sheet's, whose links this run checked
  bool spanEnds = false;      // places hold the ends of spans too
  std::string error;          // why the check failed
  TTextPool::Id doctype = 0;  // set when analysed
  bool xhtml = false;
  TOtherLinks otherLinks;
  std::vector<Message> messages;
  std::vector<Place> places;     // sorted by offset
  std::unique_ptr<Lines> lines;  // with Extras::lines

 private:
  // Line 1, column 1 and no line for an offset not captured (the links of a
  // restored page have no position).
  TReportedMessage Reported(const TMessageDef& def, std::string_view text, int32_t position,
                            int32_t length) const;
  const Place* PlaceOf(int32_t offset) const;
  // Keeps the messages of `errors`; returns the offsets they need placed.
  std::vector<int32_t> TakeMessages(const THErrors& errors, TTextPool& texts, Extras extras);
  // The places of `offsets` in `text`, with its lines as `extras` asks.
  void PlaceOffsets(std::vector<int32_t> offsets, std::string_view text, Extras extras);
};

}  // namespace tarvel
