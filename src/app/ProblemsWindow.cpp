#include "app/ProblemsWindow.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/AppMessages.h"
#include "app/ProblemsModel.h"
#include "app/QtText.h"
#include "app/SiteView.h"
#include "cli/ProblemReport.h"
#include "files/MessageCatalogue.h"
#include "parse/HErrors.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// The level box's entries and the model's level filter each stands for.
constexpr struct {
  const char* caption;
  int level;
} kLevels[] = {
    {"すべてのレベル", TProblemsModel::kAllLevels}, {"エラー (レベル0～2)", TProblemsModel::kErrorLevels},
    {"レベル0", 0}, {"レベル1", 1}, {"レベル2", 2}, {"レベル3", 3},
};

}  // namespace

TProblemsWindow::TProblemsWindow(TSiteView& site, const TFileList& list, QWidget* parent)
    : QWidget(parent, Qt::Window), site_(site), list_(list) {
  setObjectName(QStringLiteral("ProblemsWindow"));
  setWindowTitle(QtText(AppText::ProblemsCaption));
  ShowError = [this](const std::string& message) {
    QMessageBox::critical(this, QtText(AppText::ErrorCaption), QtText(message));
  };
  model_ = new TProblemsModel(this);
  levelBox_ = new QComboBox(this);
  for (const auto& entry : kLevels) levelBox_->addItem(QString::fromUtf8(entry.caption), entry.level);
  keyBox_ = new QComboBox(this);
  folderBox_ = new QComboBox(this);
  countLabel_ = new QLabel(this);
  saveButton_ = new QPushButton(QtText(AppText::SaveReport), this);
  view_ = new QTreeView(this);
  view_->setObjectName(QStringLiteral("ProblemsView"));
  view_->setModel(model_);
  view_->setRootIsDecorated(false);
  view_->setUniformRowHeights(true);  // 100,000 rows without measuring each
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  view_->setSortingEnabled(true);
  view_->header()->setStretchLastSection(true);
  for (const auto& [column, width] : {std::pair{TProblemsModel::colFile, 240},
                                      {TProblemsModel::colLine, 50}, {TProblemsModel::colColumn, 40},
                                      {TProblemsModel::colLevel, 50}, {TProblemsModel::colCode, 50},
                                      {TProblemsModel::colKey, 160}})
    view_->setColumnWidth(column, width);

  auto* filters = new QHBoxLayout;
  filters->addWidget(levelBox_);
  filters->addWidget(keyBox_, 1);
  filters->addWidget(folderBox_, 1);
  filters->addWidget(countLabel_);
  filters->addWidget(saveButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(view_);
  resize(900, 500);

  for (QComboBox* box : {levelBox_, keyBox_, folderBox_})
    connect(box, &QComboBox::activated, this, &TProblemsWindow::ApplyFilter);
  connect(view_, &QAbstractItemView::activated, this, &TProblemsWindow::OpenCurrent);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    new QShortcut(QKeySequence(key), view_, this, &TProblemsWindow::OpenCurrent, Qt::WidgetShortcut);
  connect(view_, &QAbstractItemView::doubleClicked, this, &TProblemsWindow::OpenCurrent);
  connect(saveButton_, &QPushButton::clicked, this, &TProblemsWindow::AskAndSave);
  connect(&site_, &TSiteView::FindingsChanged, this, &TProblemsWindow::Refill);
  Refill();
}

void TProblemsWindow::Refill() {
  model_->Fill(site_.Findings(), list_);
  FillKeys();
  FillFolders();
  ApplyFilter();
}

// Each key the list holds, with how many messages it has; the one chosen
// before stays chosen while it has any.
void TProblemsWindow::FillKeys() {
  const int chosen = keyBox_->currentData().isValid() ? keyBox_->currentData().toInt() : -1;
  keyBox_->clear();
  keyBox_->addItem(QtText(AppText::AllKeys), -1);
  const auto catalogue = MessageCatalogue();
  const std::vector<int64_t>& counts = model_->CountsPerKey();
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    keyBox_->addItem(QStringLiteral("%1 %2 (%3)")
                         .arg(catalogue[i]->code)
                         .arg(QtText(catalogue[i]->key))
                         .arg(counts[i]),
                     static_cast<int>(i));
  }
  keyBox_->setCurrentIndex(std::max(0, keyBox_->findData(chosen)));
}

void TProblemsWindow::FillFolders() {
  const QString chosen = folderBox_->currentData().toString();
  folderBox_->clear();
  folderBox_->addItem(QtText(AppText::AllFolders), QString());
  for (const std::string& folder : model_->Folders())
    folderBox_->addItem(QtText(folder), QtText(folder));
  folderBox_->setCurrentIndex(std::max(0, folderBox_->findData(chosen)));
}

void TProblemsWindow::ApplyFilter() {
  model_->SetFilter(levelBox_->currentData().toInt(), keyBox_->currentData().toInt(),
                    folderBox_->currentData().toString().toStdString());
  countLabel_->setText(QtText(FormatMessage(
      AppText::ProblemsCount,
      {std::to_string(model_->rowCount()), std::to_string(model_->Total())})));
}

void TProblemsWindow::OpenCurrent() {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid()) return;
  const TProblemsModel::TProblem& problem = model_->At(current.row());
  emit OpenRequest(problem.page->file, problem.Finding().position, problem.Finding().length);
}

void TProblemsWindow::AskAndSave() {
  const QString name = QFileDialog::getSaveFileName(this, QtText(AppText::SaveReportTitle),
                                                    QString(), QtText(AppText::ReportFilter));
  if (!name.isEmpty()) SaveReport(name.toStdString());
}

bool TProblemsWindow::SaveReport(const std::string& fileName) {
  const TRowName name = [this](int32_t row) { return list_.Rows(row).Record->FileName; };
  const std::string report = fileName.ends_with(".csv")
                                 ? ProblemReportCsv(site_.Findings(), list_, name)
                                 : ProblemReportHtml(site_.Findings(), list_, name);
  try {
    SaveFileText(fileName, report);
    return true;
  } catch (const EInOutError& failure) {
    ShowError(FormatMessage(AppText::ReportNotSaved, {fileName, failure.what()}));
    return false;
  }
}

}  // namespace tarvel
