// What the tests of the source tabs share: a main window of their own whose
// files are written into a fresh folder, listed, selected and opened.
#pragma once

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CheckerTestSupport.h"
#include "app/EditorTabs.h"
#include "app/MainSettings.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "defs/RegMng.h"
#include "files/HHtmlFile.h"

namespace tarvel {

// A page whose only fault, an unknown element, stands on line `faultLine`
// of about `lines` lines.
inline std::string PageWithFault(int faultLine, int lines) {
  std::string text = kStrictDocTypeLine + "<title>t</title>\n";
  for (int line = 3; line <= lines; ++line)
    text += line == faultLine ? "<p><blink>x</blink></p>\n" : "<p>段落</p>\n";
  return text;
}

class EditorTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window_ = NewWindow();
    window_->Editors().ShowError = [this](const std::string& message) {
      errors_.push_back(message);
    };
    window_->Editors().Confirm = [this](const std::string& question) {
      questions_.push_back(question);
      return confirm_;
    };
    window_->Editors().OfferLine = [this](const std::string& message, int32_t line) {
      errors_.push_back(message);
      offeredLines_.push_back(line);
      return goToOfferedLine_;
    };
  }

  // Writes and lists a file; the list keeps HTML first, then by name.
  std::string Add(const std::string& name, const std::string& bytes) {
    const std::string path = site_.Path() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, bytes);
    window_->FileList().AddFileList({path});
    return path;
  }
  int32_t RowOf(const std::string& path) const {
    for (int32_t row = 0; row < window_->FileList().Count(); ++row)
      if (window_->FileList().Rows(row).Record->FileName == path) return row;
    return -1;
  }
  TFileListRow& Row(const std::string& path) { return window_->FileList().Rows(RowOf(path)); }
  THTextFile& Record(const std::string& path) {
    return dynamic_cast<THTextFile&>(*Row(path).Record);
  }
  void Select(const std::vector<std::string>& paths) {
    window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
    QItemSelectionModel* selection = window_->ListView1->selectionModel();
    selection->clearSelection();
    for (const std::string& path : paths)
      selection->select(window_->ListView1->model()->index(RowOf(path), 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  void Open(const std::vector<std::string>& paths) {
    Select(paths);
    ASSERT_TRUE(window_->RunAction(TActionId::BeginEdit));
  }
  TSourcePage* Page() const { return window_->Editors().ActivePage(); }
  TSourceEditor* Editor() const { return window_->Editors().ActiveEditor(); }
  int Pages() const { return window_->PageControlEditor->count(); }
  bool SourceTabActive() const {
    return window_->PageControlMain->currentWidget() == window_->TabSheetMainEdit;
  }
  void SetAutoCheck(bool on) {
    window_->Settings().RegManager1().Filer("AutoChkOpen").WriteBool(on);
  }

  TestFolder site_;
  std::unique_ptr<TFormTarvMain> window_;
  std::vector<std::string> errors_;
  // The questions asked, and the answer to them.
  std::vector<std::string> questions_;
  bool confirm_ = false;
  // The lines that messages offered to go to, and the answer to the offer.
  std::vector<int32_t> offeredLines_;
  bool goToOfferedLine_ = false;
};

}  // namespace tarvel
