// What the tests of the site view and the problems window share: a main
// window of their own over a small site, checked with F9 on the list.
#pragma once

#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CheckerTestSupport.h"
#include "app/KeptSelection.h"

namespace tarvel {

class SiteTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window_ = NewWindow();
  }

  // clean.html no message; errors.html four errors, one a broken link;
  // warnings.html two notices (no DOCTYPE); sub/broken.html a broken
  // anchor; notes.txt a text file.
  void WriteSite() {
    const std::string head = kStrictDocTypeLine + "<title>t</title>\n";
    Write("clean.html", head + "<p><a href=\"errors.html\">x</a></p>");
    Write("errors.html", head + "<p>1 < 2<blink>b</blink><a href=\"gone.html\">x</a></p>");
    Write("warnings.html", "<title>t</title><p>x</p>");
    Write("sub/broken.html", head + "<p><a href=\"#nowhere\">x</a></p>");
    Write("notes.txt", "text");
    window_->FileList().AddFileList(paths_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = site_.Path() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
    paths_.push_back(path.string());
  }
  void CheckList() {
    window_->PageControlMain->setCurrentWidget(window_->TabSheetMainList);
    ASSERT_TRUE(window_->RunAction(TActionId::CheckExecute));
  }
  std::string Path(const std::string& name) const { return site_.Path() + "/" + name; }
  // The names the list view shows, top to bottom.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    const QAbstractItemModel* model = window_->ListView1->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names.push_back(model->index(row, 0).data().toString().toStdString());
    return names;
  }
  // A cell of the view for the list's row of `name`.
  QVariant Cell(const std::string& name, int column) const {
    const int row = window_->FileList().RowOf(Path(name));
    return ViewIndexOf(*window_->ListView1, row, column).data();
  }

  TestFolder site_;
  std::vector<std::string> paths_;
  std::unique_ptr<TFormTarvMain> window_;
};

}  // namespace tarvel
