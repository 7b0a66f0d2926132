#include "files/PageCapture.h"

#include <algorithm>
#include <cstring>

#include "files/MessageCatalogue.h"

namespace tarvel {
namespace {

// Four bytes, as TakeNumber reads them back.
void AppendNumber(std::string& out, uint32_t number) {
  char bytes[sizeof number];
  std::memcpy(bytes, &number, sizeof number);
  out.append(bytes, sizeof number);
}

// The number at the start of `in`, which it then skips.
uint32_t TakeNumber(std::string_view& in) {
  uint32_t number;
  std::memcpy(&number, in.data(), sizeof number);
  in.remove_prefix(sizeof number);
  return number;
}

}  // namespace

TOtherLinks TOtherLinks::Of(const std::vector<THLink>& links) {
  TOtherLinks others;
  for (size_t i = 0; i < links.size(); ++i) {
    const std::string& value = links[i].Value;
    if (IsLocalLink(value)) continue;
    AppendNumber(others.packed_, static_cast<uint32_t>(i));
    AppendNumber(others.packed_, static_cast<uint32_t>(value.size()));
    others.packed_ += value;
  }
  others.packed_.shrink_to_fit();
  return others;
}

std::vector<std::string_view> TOtherLinks::With(const THLocalLinks& local) const {
  std::vector<std::string_view> all;
  all.reserve(local.size());
  size_t nextLocal = 0;
  for (std::string_view rest = packed_; !rest.empty();) {
    const uint32_t index = TakeNumber(rest);
    const uint32_t length = TakeNumber(rest);
    while (all.size() < index && nextLocal < local.size()) all.push_back(local[nextLocal++].Value);
    all.push_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  while (nextLocal < local.size()) all.push_back(local[nextLocal++].Value);
  return all;
}

TTextPool::Id TTextPool::Intern(std::string_view text) {
  const std::lock_guard lock(mutex_);
  if (const auto found = ids_.find(text); found != ids_.end()) return found->second;
  const auto id = static_cast<Id>(texts_.size());
  ids_.emplace(texts_.emplace_back(text), id);
  return id;
}

std::string_view TTextPool::Text(Id id) const {
  const std::lock_guard lock(mutex_);
  return texts_[id];
}

TPageCapture TPageCapture::Of(const THTMLFile& page, TTextPool& texts, Extras extras) {
  TPageCapture capture;
  capture.analysed = true;
  capture.doctype = texts.Intern(page.Parser()->DocTypeLabel);
  capture.xhtml = page.Parser()->XhtmlMode();
  if (extras.otherLinks) capture.otherLinks = TOtherLinks::Of(page.Links());
  std::vector<int32_t> offsets = capture.TakeMessages(*page.Errors(), texts, extras);
  for (const THLocalLink link : page.LocalLinks) {
    if (!link.HasPosition) continue;
    offsets.push_back(link.ValuePos);
    if (extras.spanEnds) offsets.push_back(link.ValuePos + link.ValueLen);
  }
  capture.PlaceOffsets(std::move(offsets), *page.Page.Text, extras);
  return capture;
}

TPageCapture TPageCapture::OfSheet(const THErrors& messages, std::string_view text,
                                   TTextPool& texts, Extras extras) {
  TPageCapture capture;
  capture.sheet = true;
  capture.PlaceOffsets(capture.TakeMessages(messages, texts, extras), text, extras);
  return capture;
}

std::vector<int32_t> TPageCapture::TakeMessages(const THErrors& errors, TTextPool& texts,
                                                Extras extras) {
  spanEnds = extras.spanEnds;
  std::vector<int32_t> offsets;
  messages.reserve(static_cast<size_t>(errors.Count()));
  for (int32_t i = 0; i < errors.Count(); ++i) {
    messages.push_back({errors.Positions(i), errors.Lengths(i), texts.Intern(errors.Messages(i)),
                        static_cast<uint16_t>(MessageIndex(errors.Defs(i)))});
    offsets.push_back(errors.Positions(i));
    if (extras.spanEnds) offsets.push_back(errors.Positions(i) + errors.Lengths(i));
  }
  return offsets;
}

void TPageCapture::PlaceOffsets(std::vector<int32_t> offsets, std::string_view text,
                                Extras extras) {
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  TLineCounter counter(text);
  places.reserve(offsets.size());
  if (extras.lines) {
    lines = std::make_unique<Lines>();
    lines->ofPlaces.reserve(offsets.size());
  }
  const char* lastLine = nullptr;  // places on one line share its text
  for (const int32_t offset : offsets) {
    places.push_back({offset, counter.At(offset)});
    if (!lines) continue;
    const std::string_view line = counter.Line();
    std::string& lineTexts = lines->texts;
    if (line.data() != lastLine) {
      lastLine = line.data();
      lineTexts += line;
    }
    lines->ofPlaces.push_back({static_cast<uint32_t>(lineTexts.size() - line.size()),
                               static_cast<uint32_t>(line.size())});
  }
  if (lines) lines->texts.shrink_to_fit();
}

const TPageCapture::Place* TPageCapture::PlaceOf(int32_t offset) const {
  const auto found = std::ranges::lower_bound(places, offset, {}, &Place::offset);
  return found == places.end() || found->offset != offset ? nullptr : &*found;
}

TReportedMessage TPageCapture::Reported(const TMessageDef& def, std::string_view text,
                                        int32_t position, int32_t length) const {
  TReportedMessage message{&def, text, position, length, {}, {}, {}};
  if (const Place* start = PlaceOf(position)) {
    message.start = start->at;
    if (lines) {
      const Lines::Line& line = lines->ofPlaces[static_cast<size_t>(start - places.data())];
      message.startLine = std::string_view(lines->texts).substr(line.start, line.length);
    }
  }
  if (spanEnds) {
    if (const Place* end = PlaceOf(position + length)) message.end = end->at;
  }
  return message;
}

std::vector<TReportedMessage> TPageCapture::Merge(const THErrors* links,
                                                  const TTextPool& texts) const {
  // A full list takes no more messages, so the link messages past the room
  // the syntax messages leave are dropped.
  const int32_t room = THErrors::kMaxCount - static_cast<int32_t>(messages.size());
  const int32_t linkCount = links ? std::clamp(links->Count(), 0, std::max(room, 0)) : 0;
  std::vector<TReportedMessage> merged;
  merged.reserve(messages.size() + static_cast<size_t>(linkCount));
  auto next = messages.begin();
  const auto takeSyntaxUpTo = [&](int32_t position) {
    for (; next != messages.end() && next->position <= position; ++next)
      merged.push_back(Reported(*MessageCatalogue()[next->row], texts.Text(next->text),
                                next->position, next->length));
  };
  for (int32_t i = 0; i < linkCount; ++i) {
    takeSyntaxUpTo(links->Positions(i));
    merged.push_back(
        Reported(links->Defs(i), links->Messages(i), links->Positions(i), links->Lengths(i)));
  }
  takeSyntaxUpTo(INT32_MAX);
  return merged;
}

}  // namespace tarvel
