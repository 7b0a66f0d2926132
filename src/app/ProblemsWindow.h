// ツール → 問題の一覧: every message of every page the last run checked, in
// one list filtered by level, key (with how many of each) and folder, and
// sorted by any column. Double-click or Enter asks to open the page at the
// message; "報告を保存" saves the whole report as HTML or CSV.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace tarvel {

class TFileList;
class TProblemsModel;
class TSiteView;

class TProblemsWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows the findings of `site` over the rows of `list`, anew whenever they
  // change. Both outlive the window.
  TProblemsWindow(TSiteView& site, const TFileList& list, QWidget* parent);

  // Takes the findings again, keeping the filter where it still applies.
  void Refill();
  // Writes the report to `fileName`: CSV for a name ending in ".csv", HTML
  // otherwise. False, after telling why, when it could not be written.
  bool SaveReport(const std::string& fileName);

  TProblemsModel* Model() const { return model_; }
  QTreeView* View() const { return view_; }
  QComboBox* LevelBox() const { return levelBox_; }
  QComboBox* KeyBox() const { return keyBox_; }
  QComboBox* FolderBox() const { return folderBox_; }

  // Tells why a report was not saved; the standard error box unless a test
  // sets it.
  std::function<void(const std::string& message)> ShowError;

 signals:
  // Open `file` at the message's span (byte offset and length).
  void OpenRequest(const std::string& file, int position, int length);

 private:
  void FillKeys();
  void FillFolders();
  void ApplyFilter();
  void OpenCurrent();
  void AskAndSave();

  TSiteView& site_;
  const TFileList& list_;
  TProblemsModel* model_;
  QComboBox* levelBox_;
  QComboBox* keyBox_;
  QComboBox* folderBox_;
  QLabel* countLabel_;
  QPushButton* saveButton_;
  QTreeView* view_;
};

}  // namespace tarvel
