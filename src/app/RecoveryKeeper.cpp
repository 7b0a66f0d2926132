#include "app/RecoveryKeeper.h"

#include <cstdlib>
#include <functional>
#include <string_view>

#include "app/AppMessages.h"
#include "files/FileList.h"
#include "files/HFile.h"
#include "parse/HErrors.h"

namespace tarvel {
namespace {

constexpr int kDefaultDelayMs = 3000;

int DelayMs() {
  const char* delay = std::getenv("TARVEL_RECOVERY_DELAY_MS");
  if (delay == nullptr) return kDefaultDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(delay, &end, 10);
  return end != delay && *end == '\0' && ms >= 0 && ms <= 600000 ? static_cast<int>(ms)
                                                                 : kDefaultDelayMs;
}

}  // namespace

TRecoveryKeeper::TRecoveryKeeper(TFileList& list, std::string folder)
    : list_(list), store_(std::move(folder)) {
  timer_.setSingleShot(true);
  timer_.setInterval(DelayMs());
  connect(&timer_, &QTimer::timeout, this, &TRecoveryKeeper::KeepAll);
}

void TRecoveryKeeper::EditMade() { timer_.start(); }

void TRecoveryKeeper::KeepAll() {
  timer_.stop();
  for (int32_t row = 0; row < list_.Count(); ++row) {
    auto* record = dynamic_cast<THTextFile*>(list_.Rows(row).Record.get());
    if (record == nullptr) continue;
    if (!record->IsModified()) {
      if (kept_.contains(record->FileName)) Forget(*record);
      continue;
    }
    const std::string text = record->GetText();
    const size_t hash = std::hash<std::string_view>()(text);
    const auto kept = kept_.find(record->FileName);
    if (kept != kept_.end() && kept->second == hash) continue;
    try {
      store_.Keep(record->FileName, record->LoadedIdentity(), text);
      kept_[record->FileName] = hash;
    } catch (const std::exception&) {
      // Not marked as kept: the next pass tries again.
    }
  }
}

void TRecoveryKeeper::Forget(const THTextFile& record) {
  store_.Forget(record.FileName);
  kept_.erase(record.FileName);
}

void TRecoveryKeeper::ForgetAll() {
  timer_.stop();
  for (const auto& [fileName, hash] : kept_) store_.Forget(fileName);
  kept_.clear();
}

void TRecoveryKeeper::OfferRestore(const std::function<bool(const std::string&)>& ask,
                                   const std::function<bool(const TRecoveredText&)>& restore) {
  const std::vector<TRecoveredText> texts = store_.List();
  if (texts.empty()) return;
  std::string pages;
  for (const TRecoveredText& text : texts) (pages += "\r\n") += text.FileName;
  if (!ask(FormatMessage(AppText::RestoreQuestion, {pages}))) {
    for (const TRecoveredText& text : texts) store_.Forget(text.FileName);
    return;
  }
  for (const TRecoveredText& text : texts)
    if (restore(text)) kept_[text.FileName] = std::hash<std::string_view>()(text.Text);
}

}  // namespace tarvel
