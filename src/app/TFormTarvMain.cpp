#include "app/TFormTarvMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "TarvelVersion.h"
#include "app/CheckCommands.h"
#include "app/ConfigCommands.h"
#include "app/DiskChanges.h"
#include "app/EditorTabs.h"
#include "app/FileListModel.h"
#include "app/Icons.h"
#include "app/KeptSelection.h"
#include "app/ListCommands.h"
#include "app/MainSettings.h"
#include "app/MessageListDialog.h"
#include "app/ProblemsWindow.h"
#include "app/SiteView.h"
#include "app/SourceEditor.h"
#include "app/SourcePage.h"
#include "app/PageDetails.h"
#include "app/QtText.h"
#include "app/Questions.h"
#include "app/RecoveryKeeper.h"
#include "app/SearchCommands.h"
#include "app/SourceEditor.h"
#include "app/SourceStatus.h"
#include "defs/ProgramSettings.h"
#include "defs/TextResources.h"

namespace tarvel {

TFormTarvMain::TFormTarvMain(QWidget* parent)
    : QMainWindow(parent),
      dataTree_(InitSettingsTree()),
      records_(RecordFilePath()),
      fileList_(*dataTree_, records_) {
  setObjectName(QStringLiteral("FormTarvMain"));
  setWindowTitle(QStringLiteral("Tarvel"));
  setWindowIcon(ProgramIcon());
  setMinimumSize(600, 450);
  resize(600, 493);
  actions_ = new TMainActions(this);
  listModel_ = new TFileListModel(fileList_, this);
  BuildLayout();
  list_ = std::make_unique<TListCommands>(*this);
  check_ = std::make_unique<TCheckCommands>(*this);
  settings_ = std::make_unique<TMainSettings>(*this);
  editors_ = std::make_unique<TEditorTabs>(*this);
  config_ = std::make_unique<TConfigCommands>(*this);
  pageDetails_ = std::make_unique<TPageDetails>(*this);
  diskChanges_ = std::make_unique<TDiskChanges>(*editors_, *this);
  search_ = new TSearchCommands(*actions_, *editors_, TabSheetMainEdit);
  search_->ShowStatus = [this](const std::string& text) { ShowStatus(QtText(text)); };
  SourceStatus = new TSourceStatus(
      [this] { return editors_->ShownEditor() != nullptr ? editors_->ActivePage() : nullptr; },
      this);
  statusBar()->addPermanentWidget(SourceStatus);
  for (QTabWidget* tabs : {PageControlMain, PageControlEditor})
    connect(tabs, &QTabWidget::currentChanged, SourceStatus, &TSourceStatus::Follow);
  recovery_ = std::make_unique<TRecoveryKeeper>(fileList_, SettingsFolder());
  ConnectFrameActions();
  fileList_.OnStatus = [this](const std::string& text) {
    ShowStatus(QString::fromStdString(text));
  };
  settings_->Start();
  UpdateActions();
  FocusShownView();  // taken when the window first becomes active
}

// The problems window shows the site view's findings: it goes first, while
// they and the file list still exist (Qt would free it after both).
TFormTarvMain::~TFormTarvMain() { delete problems_; }

void TFormTarvMain::BuildLayout() {
  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setIconSize(QSize(16, 16));  // the size the icons are drawn for
  PopupMenuDirHist = new QMenu(this);
  PopupMenuDirHist->setObjectName(QStringLiteral("PopupMenuDirHist"));
  actions_->FillMainMenu(this);
  actions_->FillToolBar(ToolBar1, PopupMenuDirHist);
  PopupMenuMainList = actions_->CreateListMenu(this);
  PopupMenuEditor = actions_->CreateEditorMenu(this);

  PageControlMain = new QTabWidget(this);
  PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
  TabSheetMainList = new QWidget(PageControlMain);
  TabSheetMainList->setObjectName(QStringLiteral("TabSheetMainList"));
  TabSheetMainEdit = new QWidget(PageControlMain);
  TabSheetMainEdit->setObjectName(QStringLiteral("TabSheetMainEdit"));
  PageControlMain->addTab(TabSheetMainList, QStringLiteral("ファイルリスト(&L)"));
  PageControlMain->addTab(TabSheetMainEdit, QStringLiteral("ソース(&S)"));
  BuildListView();
  PageControlEditor = new QTabWidget(TabSheetMainEdit);
  PageControlEditor->setObjectName(QStringLiteral("PageControlEditor"));
  auto* editLayout = new QVBoxLayout(TabSheetMainEdit);
  editLayout->setContentsMargins(0, 0, 0, 0);
  editLayout->addWidget(PageControlEditor);
  setCentralWidget(PageControlMain);

  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  statusBar()->addWidget(StatusBar1, 1);
}

void TFormTarvMain::BuildListView() {
  ListView1 = new QTreeView(TabSheetMainList);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  siteView_ = new TSiteView(*listModel_, *ListView1, *actions_);
  siteView_->AddToToolBar(ToolBar1);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);  // 20,000 rows scroll without measuring each
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setIconSize(QSize(32, 16));
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* layout = new QVBoxLayout(TabSheetMainList);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView1);
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenuMainList->popup(ListView1->viewport()->mapToGlobal(at));
  });
  const auto openSelected = [this] {
    if (!SelectedRows().empty()) RunAction(TActionId::BeginEdit);
  };
  connect(ListView1, &QAbstractItemView::doubleClicked, this, openSelected);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    new QShortcut(QKeySequence(key), ListView1, openSelected, Qt::WidgetShortcut);
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFormTarvMain::UpdateActions);
  connect(listModel_, &QAbstractItemModel::modelReset, this, &TFormTarvMain::UpdateActions);
}

TProblemsWindow& TFormTarvMain::Problems() {
  if (problems_ == nullptr) {
    problems_ = new TProblemsWindow(*siteView_, fileList_, this);
    connect(problems_, &TProblemsWindow::OpenRequest, this, &TFormTarvMain::OpenAtMessage);
  }
  return *problems_;
}

void TFormTarvMain::ShowProblems() {
  TProblemsWindow& window = Problems();
  window.show();
  window.raise();
  window.activateWindow();
}

// The page's source on the source tab, with the message's span selected.
void TFormTarvMain::OpenAtMessage(const std::string& file, int position, int length) {
  TSourcePage* page = editors_->OpenSource(fileList_.RowOf(file));
  if (page == nullptr) return;
  page->Editor()->SelectSpan(position, length);
  activateWindow();
  FocusShownView();
}

void TFormTarvMain::ConnectFrameActions() {
  connect(actions_->Get(TActionId::Exit), &QAction::triggered, this, &QWidget::close);
  connect(actions_->Get(TActionId::Version), &QAction::triggered, this,
          &TFormTarvMain::ShowAboutBox);
  connect(actions_->Get(TActionId::MessageList), &QAction::triggered, this,
          [this] { TMessageListDialog::ShowFor(this); });
  connect(actions_->Get(TActionId::Problems), &QAction::triggered, this,
          &TFormTarvMain::ShowProblems);
  connect(PageControlMain, &QTabWidget::currentChanged, this, &TFormTarvMain::UpdateActions);
  // After the tab widgets' own focus moves, which give it back to the
  // widget a page had last, hidden editor or not.
  connect(PageControlMain, &QTabWidget::currentChanged, this, &TFormTarvMain::FocusShownView);
  connect(PageControlEditor, &QTabWidget::currentChanged, this, &TFormTarvMain::FocusShownView);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TFormTarvMain::UpdateActions);
}

TActionState TFormTarvMain::ActionState() const {
  TActionState state;
  state.listTabActive = PageControlMain->currentWidget() == TabSheetMainList;
  state.sourceTabActive = PageControlMain->currentWidget() == TabSheetMainEdit;
  state.listNotEmpty = fileList_.Count() > 0;
  state.entrySelected = ListView1->selectionModel()->hasSelection();
  state.clipboardHasText = !QApplication::clipboard()->text().isEmpty();
  if (editors_) editors_->FillState(state);  // signals may ask before it exists
  return state;
}

void TFormTarvMain::UpdateActions() { actions_->Update(ActionState()); }

bool TFormTarvMain::RunAction(TActionId id) { return actions_->Run(id, ActionState()); }

void TFormTarvMain::TakeHandOver(const std::vector<std::string>& paths) {
  if (!paths.empty()) List().AddPaths(paths);
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TFormTarvMain::ShowStatus(const QString& text) {
  StatusBar1->setText(text);
  StatusBar1->repaint();
}

void TFormTarvMain::FocusShownView() {
  if (PageControlMain->currentWidget() == TabSheetMainList) {
    ListView1->setFocus(Qt::OtherFocusReason);
    SelectCurrentRow(*ListView1);
  } else if (TSourceEditor* editor = editors_ ? editors_->ShownEditor() : nullptr) {
    editor->setFocus(Qt::OtherFocusReason);
  } else {
    PageControlEditor->setFocus(Qt::OtherFocusReason);  // no page: keys go nowhere
  }
}

std::vector<int32_t> TFormTarvMain::SelectedRows() const {
  std::vector<int32_t> rows;
  for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
    rows.push_back(ListRowOf(*ListView1, index));
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFormTarvMain::ShowAboutBox() {
  QDialog box(this);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral("バージョン情報"));
  auto* icon = new QLabel(&box);
  icon->setPixmap(ProgramIcon().pixmap(48, 48));
  // The program's own version line, then this build's, as --version prints it.
  auto* text = new QLabel(
      QStringLiteral("<b>Tarvel</b><br>ver 0.13<br>Linux 版 %1").arg(QtText(kTarvelVersion)), &box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(&box);
  layout->addLayout(row);
  layout->addWidget(buttons);
  box.exec();
}

void TFormTarvMain::OfferRecovery() {
  recovery_->OfferRestore(
      [this](const std::string& question) { return AskYesNo(this, QtText(question)); },
      [this](const TRecoveredText& text) { return editors_->RestoreText(text); });
}

bool TFormTarvMain::UserCanAnswer() const {
  const QString platform = QGuiApplication::platformName();
  return isVisible() && platform != QStringLiteral("offscreen") &&
         platform != QStringLiteral("minimal");
}

void TFormTarvMain::EndBySession() {
  recovery_->KeepAll();
  if (ending_) return;  // a second signal while the closing question is open
  ending_ = true;
  endingUnattended_ = !UserCanAnswer();
  close();
  ending_ = false;
}

void TFormTarvMain::CommitSession(QSessionManager& manager) {
  recovery_->KeepAll();
  if (manager.allowsInteraction()) {
    if (!settings_->ConfirmClose()) manager.cancel();
    manager.release();
  }
}

void TFormTarvMain::closeEvent(QCloseEvent* event) {
  if (!endingUnattended_ && !settings_->ConfirmClose()) {
    event->ignore();
    return;
  }
  settings_->Shutdown();
  // A close the user agreed to drops the kept texts with the changes.
  if (!endingUnattended_) recovery_->ForgetAll();
  event->accept();
}

}  // namespace tarvel
