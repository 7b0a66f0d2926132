#include "app/Questions.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/AppMessages.h"
#include "app/QtText.h"

namespace tarvel {
namespace {

// "yes", "no", or null when a person answers.
const char* TestAnswer() {
  const char* answer = std::getenv("TARVEL_TEST_ANSWER");
  if (answer == nullptr) return nullptr;
  if (std::strcmp(answer, "yes") == 0 || std::strcmp(answer, "no") == 0) return answer;
  return nullptr;
}

void WriteForTests(const QString& text, const char* answer) {
  std::fprintf(stderr, "tarvel: %s: %s -> %s\n", AppText::ConfirmCaption.data(),
               text.toUtf8().constData(), answer);
  std::fflush(stderr);
}

}  // namespace

bool AskYesNo(QWidget* parent, const QString& question) {
  if (const char* answer = TestAnswer()) {
    WriteForTests(question, answer);
    return std::strcmp(answer, "yes") == 0;
  }
  return QMessageBox::question(parent, QtText(AppText::ConfirmCaption), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void Tell(QWidget* parent, const QString& notice) {
  if (TestAnswer() != nullptr) {
    WriteForTests(notice, "ok");
    return;
  }
  QMessageBox::information(parent, QtText(AppText::ConfirmCaption), notice);
}

}  // namespace tarvel
