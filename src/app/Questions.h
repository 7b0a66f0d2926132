// The program's questions and notices in the standard confirmation box
// (caption "確認"; はい and いいえ from Qt's Japanese texts).
//
// For tests of the program as a whole: when the environment variable
// TARVEL_TEST_ANSWER is "yes" or "no", every question is answered so at
// once, without a window, and written to standard error as
// "tarvel: 確認: " + the question + " -> yes" (or "no"); notices are
// written the same way.
#pragma once

#include <QString>

class QWidget;

namespace tarvel {

// True for はい; the default button is いいえ.
bool AskYesNo(QWidget* parent, const QString& question);
// A notice with one OK button.
void Tell(QWidget* parent, const QString& notice);

}  // namespace tarvel
