#include "app/MainSettings.h"

#include "app/SiteView.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/QtText.h"
#include "app/AppMessages.h"
#include "app/FindBar.h"
#include "app/ListCommands.h"
#include "app/SearchCommands.h"
#include "app/Questions.h"
#include "app/TFormTarvMain.h"
#include "defs/IniFile.h"
#include "defs/ProgramSettings.h"
#include "files/FilesMessages.h"
#include "files/HFile.h"
#include "parse/HErrors.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

constexpr const char* kVersion = "0.13";
// Where the window stands on the first run, before it is centred.
constexpr QRect kDesignBounds(71, 61, 600, 493);
// The editor properties' section; its name is also the stem of its idents.
constexpr const char* kEditorPropSection = "TEditorProp";

struct TCheckMarkItem {
  TActionId action;
  const char* item;
};
constexpr TCheckMarkItem kCheckMarks[] = {
    {TActionId::ChkLinks, "ChkLinks"},
    {TActionId::ChkSkip, "ChkSkip"},
    {TActionId::RecordChk, "ChkRec"},
};

// The top left corner that centres `size` on the desktop, never off its top
// or left edge.
QPoint CentredOnDesktop(QSize size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {0, 0};
  const QRect desktop = screen->availableGeometry();
  return {desktop.x() + std::max(0, (desktop.width() - size.width()) / 2),
          desktop.y() + std::max(0, (desktop.height() - size.height()) / 2)};
}

// A text source that closing would take from the user: open in an editor or
// changed and not saved.
bool HasOpenOrUnsavedSource(TFileList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto* text = dynamic_cast<THTextFile*>(list.Rows(i).Record.get());
    if (text != nullptr && (text->State() == THTextFileState::Editing || text->IsModified()))
      return true;
  }
  return false;
}

// The wait cursor for as long as it lives, also when the work raises.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TMainSettings::TMainSettings(TFormTarvMain& window)
    : window_(window),
      regManager_(CreateRegManager([this](const std::string& message) { ShowError(message); })) {
  AskClose = [this](const QString& question) { return AskYesNo(&window_, question); };
  QObject::connect(window_.Actions().Get(TActionId::ClearRecData), &QAction::triggered, &window_,
                   [this] { window_.Records().Clear(); });
}

TMainSettings::~TMainSettings() = default;

void TMainSettings::Start() {
  ReadIniFile();
  ReadRecordFile();
  std::error_code error;
  if (!std::filesystem::exists(regManager_->IniFileName, error)) {
    Guarded([this] { WriteFirstRunValues(); });
    StoreItems();
  }
  LoadSettings();
  window_.FileList().Exts = LoadExtensionLists(window_.DataTree());
  window_.FileList().Sites = LoadSiteRoots(window_.DataTree());
}

// The file is read here once, and every item is read from and written into
// that copy; it reaches the file when StoreItems says so.
void TMainSettings::ReadIniFile() {
  const TSettingsFile file = ReadSettingsFile(regManager_->IniFileName);
  regManager_->KeepInMemory(file.Text, file.ReadError);
  regManager_->HoldWrites = true;
  if (file.ReadError != 0)
    ShowError(FormatMessage(AppText::SettingsNotRead,
                            {regManager_->IniFileName + " (" + file.Reason + ")"}));
  else if (file.Damaged)
    ShowError(FormatMessage(AppText::SettingsDamaged, {regManager_->IniFileName}));
}

// Read at start rather than at the first addition of files, so that a file
// that cannot be used is told before anything depends on it.
void TMainSettings::ReadRecordFile() {
  TCheckRecords& records = window_.Records();
  records.Read();
  if (records.ReadFailure().empty()) return;
  ShowError(FormatMessage(records.Unreadable() ? AppText::RecordsNotRead : AppText::RecordsDamaged,
                          {records.FileName(), records.ReadFailure()}));
}

bool TMainSettings::StoreItems() {
  try {
    regManager_->UpdateFile();
    return true;
  } catch (const EInOutError& failure) {
    std::string items;
    for (const std::string& name : regManager_->UnstoredItems())
      items += (items.empty() ? "" : ", ") + name;
    ShowError(FormatMessage(AppText::SettingsNotStored, {failure.what(), items}));
    return false;
  }
}

void TMainSettings::WriteFirstRunValues() {
  Filer("TarvVersion").WriteString(kVersion);
  window_.setGeometry(kDesignBounds);
  SaveBounds();
  SaveEditorProp();
}

void TMainSettings::LoadSettings() {
  Guarded([this] { LoadBounds(); });
  Guarded([this] { LoadSettingsTree(*regManager_, window_.DataTree()); });
  Guarded([this] { LoadEditorProp(); });
  Guarded([this] { LoadCheckMarks(); });
  Guarded([this] { LoadHistory(); });
  Guarded([this] { window_.Site().LoadLayout(*regManager_); });
  Guarded([this] { window_.Search().FindBar().LoadHistory(*regManager_); });
  window_.List().RebuildHistoryMenu();
}

// The bounds are set before the maximized state, so that they become the
// bounds the window returns to.
void TMainSettings::LoadBounds() {
  window_.resize(Filer("FormWidth").ReadInteger(), Filer("FormHeight").ReadInteger());
  window_.setGeometry(QRect(CentredOnDesktop(window_.size()), window_.size()));
  if (Filer("FormMaximized").ReadBool())
    window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

void TMainSettings::LoadCheckMarks() {
  for (const auto& [action, item] : kCheckMarks)
    window_.Actions().Get(action)->setChecked(Filer(item).ReadBool());
}

// The history stays empty when its value does not unescape.
void TMainSettings::LoadHistory() {
  window_.DirHistory.clear();
  window_.DirHistory = TextLines(URLUnescape(Filer("DirHistry").ReadString()));
}

// Without the section, or with damaged bytes, the built-in values stay.
void TMainSettings::LoadEditorProp() {
  EditorProp1 = TEditorProp();
  const std::shared_ptr<TIniFile> ini = regManager_->Storage();
  std::string bytes;
  if (ini) ReadHexStream(*ini, kEditorPropSection, kEditorPropSection, bytes);
  if (!bytes.empty()) EditorProp1 = ReadEditorProp(bytes);
}

// Every item goes into the kept copy, which then reaches the file in one
// write; a failure names the items it kept from the file.
void TMainSettings::SaveSettings() {
  Guarded([this] {
    Filer("TarvVersion").WriteString(kVersion);
    SaveBounds();
    SaveCheckMarks();
    SaveSettingsTree(*regManager_, window_.DataTree());
    SaveEditorProp();
    SaveHistory();
    window_.Site().SaveLayout(*regManager_);
    window_.Search().FindBar().SaveHistory(*regManager_);
  });
  StoreItems();
}

// A maximized window keeps the bounds of its last close in normal state.
void TMainSettings::SaveBounds() {
  const bool maximized = window_.isMaximized();
  Filer("FormMaximized").WriteBool(maximized);
  if (maximized) return;
  const QRect bounds = window_.geometry();
  Filer("FormPosX").WriteInteger(bounds.x());
  Filer("FormPosY").WriteInteger(bounds.y());
  Filer("FormWidth").WriteInteger(bounds.width());
  Filer("FormHeight").WriteInteger(bounds.height());
}

void TMainSettings::SaveCheckMarks() {
  for (const auto& [action, item] : kCheckMarks)
    Filer(item).WriteBool(window_.Actions().Get(action)->isChecked());
}

// Each entry followed by CR LF, escaped into one line.
void TMainSettings::SaveHistory() {
  std::string text;
  for (const std::string& folder : window_.DirHistory) (text += folder) += "\r\n";
  Filer("DirHistry").WriteString(URLEscape(text));
}

void TMainSettings::SaveEditorProp() {
  const std::shared_ptr<TIniFile> ini = regManager_->Storage();
  if (!ini) return;
  WriteHexStream(*ini, kEditorPropSection, kEditorPropSection, EditorPropBytes(EditorProp1));
  regManager_->Written(*ini, kEditorPropSection);
}

bool TMainSettings::ConfirmClose() {
  return !HasOpenOrUnsavedSource(window_.FileList()) || AskClose(QtText(AppText::CloseQuestion));
}

void TMainSettings::Shutdown() {
  Guarded([this] { WriteRecords(); });
  SaveSettings();
}

// A record file that cannot be written keeps the records of earlier runs,
// and the error box says why.
void TMainSettings::WriteRecords() {
  if (!window_.Actions().Get(TActionId::RecordChk)->isChecked() || window_.Records().Pending())
    return;
  window_.ShowStatus(QtText(FilesText::WritingRecords));
  try {
    const TWaitCursor wait;
    window_.Records().Write(window_.FileList(), MaxRecordCount(Filer("MaxRecCount").ReadString()));
  } catch (const EInOutError& failure) {
    ShowError(FormatMessage(FilesText::RecordsNotWritten, {failure.what()}));
  }
}

void TMainSettings::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& failure) {
    ShowError(failure.what());
  }
}

void TMainSettings::ShowError(const std::string& message) {
  QMessageBox::critical(&window_, QtText(AppText::ErrorCaption), QtText(message));
}

TRegFiler& TMainSettings::Filer(const char* name) { return regManager_->Filer(name); }

}  // namespace tarvel
