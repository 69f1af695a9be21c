// The document window: layout, opening, activation, the separator line, the changed mark, the
// copy-on-select flash, the checkup warning, showing an opened file, closing and saving.
#include "document/ui/Window1.h"

#include "document/OpenedTextForm.h"

#include "document/LineTools.h"
#include "document/OpenedTextForm.h"
#include "document/SaveDocument.h"
#include "document/ui/DocumentServices.h"
#include "document/ui/FindBar.h"
#include "document/ui/Shell.h"
#include "document/ui/SwitchBar.h"
#include "document/ui/ThemeApply.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/OpenFileHost.h"
#include "fileio/ui/SavePanel.h"
#include "shared/Alerts.h"
#include "shared/AliveTheme.h"
#include "shared/Appearance.h"
#include "shared/EncodingTables.h"
#include "shared/FileClass.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "shared/forPlefs.h"
#include "shared/ui/EditedMark.h"
#include "shared/ui/FocusRing.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"
#include "text/LongWork.h"
#include "text/NSFont.h"
#include "text/UnicodeNormalization.h"
#include "themes/Theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kBarHeight = 16;     // the switch bar; the separator line lies under it
constexpr int kTextTop = 17;       // the text view starts one point below the bar
constexpr int kLabelWidth = 267;   // the encoding label
constexpr int kLabelRightGap = 12; // from the label's right edge to the window's

// The window's content: the switch bar with the encoding label over its right end, the separator
// line, the find bar when shown, and the text view filling the rest.
class DocumentArea : public QWidget {
public:
    explicit DocumentArea(Window1* window) : QWidget(window), window_(window) {}

    void layoutChildren() {
        const int w = width();
        window_->SwitchContainer1->setGeometry(0, 0, w, kBarHeight);
        window_->EncodingInfoLabel->setGeometry(w - kLabelRightGap - kLabelWidth, 0, kLabelWidth, kBarHeight);
        int top = kTextTop;
        if (!window_->findBar->isHidden()) {
            const int h = window_->findBar->sizeHint().height();
            window_->findBar->setGeometry(0, top, w, h);
            top += h;
        }
        window_->myTextView->setGeometry(0, top, w, std::max(0, height() - top));
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutChildren(); }

    // One device pixel at 16 points from the top, across the whole width: orange while the text
    // cannot be edited, else grey by the appearance.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor color;
        if (!window_->myTextView->isEditable())
            color = QColor(0xFF, 0x80, 0x00);
        else
            color = Appearance::isDark() ? QColor(0x66, 0x66, 0x66) : QColor(0xA5, 0xA5, 0xA5);
        const qreal scale = devicePixelRatioF();
        painter.fillRect(QRectF(0.0, kBarHeight, width(), 1.0 / scale), color);
    }

private:
    Window1* window_;
};

// The encoding label after an opening: "File: ", how the encoding was found, and its name.
QString openedLabel(const FileClass& fc, EncodingID encodingID) {
    QString prefix;
    if (fc.HasEA) prefix = Localized::kEA() + QStringLiteral(" | ");
    if (fc.HasBOM) prefix += QStringLiteral("BOM | ");
    if (!fc.HasBOM && !fc.HasEA)
        prefix =
            (fc.isGuessedEncoding ? Localized::kGuess() : Localized::kValidated()) + QStringLiteral(" | ");
    if (fc.useUserSpecifiedEncoding) prefix = Localized::kSpecified() + QStringLiteral(" | ");
    return LocalizedMenu::kFile() + QStringLiteral(": ") + prefix +
           EncodingSetting::EncodingIDToName(encodingID);
}

} // namespace

Window1::Window1(const Services& services)
    : fc(std::make_shared<FileClass>()), services_(services), shellAlerts_(services.shell) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Localized::kUntitled());
    resize(655, 406);
    setMinimumSize(240, 64);
    setMaximumSize(32000, 32000);
    services_.shell.installMenuBar(this);

    auto* area = new DocumentArea(this);
    SwitchContainer1 = new SwitchContainer(area);
    SwitchContainer1->w = this;
    EncodingInfoLabel = new QLabel(area);
    EncodingInfoLabel->setObjectName(QStringLiteral("EncodingInfoLabel"));
    EncodingInfoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EncodingInfoLabel->setFont(NSFont::getSmallSystemFont());
    EncodingInfoLabel->setTextFormat(Qt::PlainText);
    // No colour of its own: the palette's window text reads on a light and a dark bar alike.
    // Presses on the label belong to the bar under it.
    EncodingInfoLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The text view: "あ" then the empty text, the invisibles, then the fixed settings.
    myTextView = new QuimbrelTextView(shellAlerts_, area,
                                      [this]() -> LongWork::Host& { return services_.shell.longWorkHost(); });
    myTextView->setObjectName(QStringLiteral("TextView"));
    FocusRing::leaveUnmarked(myTextView); // the window's whole content, with its caret
    myTextView->w = this;
    myTextView->setHoldsDocument(true); // a drag of its text moves only into another document
    myTextView->setString(QStringLiteral("あ"));
    myTextView->setString(QString());
    myTextView->drawing().basicInvisible();
    myTextView->basicSettings();
    myTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    findBar = new FindBar(
        myTextView, [this]() -> LongWork::Host& { return services_.shell.longWorkHost(); }, area);
    findBar->hide();
    connect(findBar, &FindBar::visibilityChanged, area, [area] { area->layoutChildren(); });
    setCentralWidget(area);

    CopyedTimer = new QTimer(this);
    CopyedTimer->setSingleShot(true);
    CopyedTimer->setInterval(100);
    connect(CopyedTimer, &QTimer::timeout, this, &Window1::CopyedTimer_Action);
    flashEndTimer_ = new QTimer(this);
    flashEndTimer_->setSingleShot(true);
    flashEndTimer_->setInterval(100);
    connect(flashEndTimer_, &QTimer::timeout, this,
            [this] { myTextView->drawing().setSelectedTextBackground(flashBase_); });
    AlertTimer = new QTimer(this);
    AlertTimer->setSingleShot(true);
    AlertTimer->setInterval(100);
    connect(AlertTimer, &QTimer::timeout, this, &Window1::ShowAlertWarning);

    connect(myTextView->model(), &TextModel::modificationChanged, this, &Window1::CheckUndo);
    connect(myTextView, &QuimbrelTextView::textDidChange, this, &Window1::CheckUndo);
    connect(myTextView, &QuimbrelTextView::undoCheckDue, this, &Window1::CheckUndo);
    connect(myTextView, &QuimbrelTextView::findBarRequested, findBar, &FindBar::showBar);
    connect(myTextView, &QuimbrelTextView::textViewDidChangeSelection, this, &Window1::onSelectionChanged);
    connect(myTextView, &QuimbrelTextView::editableChanged, area, [area] { area->update(); });

    WindowOrder::registerWindow(this, WindowOrder::Kind::Document);
    Event_Open();
}

Window1::~Window1() {
    // QWidget's destructor closes the window and hides its children after this object's own part
    // is gone; the find bar's hide would then lay the area out through members that no longer exist.
    if (findBar) disconnect(findBar, &FindBar::visibilityChanged, nullptr, nullptr);
}

void Window1::Event_Open() {
    // A copy of the current window's theme (Shell::w still names the window current before this
    // one), else the last window's, the new windows', the built-in one.
    Theme::ThemePtr source;
    if (Shell::w && Shell::w != this && Shell::w->myTextView) source = Shell::w->myTextView->sc;
    if (!source) source = AliveTheme::LastWindowThemeClass;
    if (!source) source = AliveTheme::RecentThemeClass;
    if (!source) source = AliveTheme::DefaultThemeClass;
    if (!source) source = Theme::makeDefaultThemeClass();
    myTextView->sc = Theme::makeNewThemeClassChild(*source);
    Shell::w = this;
    Theme::SetTheme(this, services_.themes, myTextView->sc, true, true, true);
    myTextView->setLineWrap(forPlefs::pNewDocLineWrapText);
    myTextView->turnOff();
    WindowEx::AdjustWindow(this);
}

// ---- State -------------------------------------------------------------------------------------

bool Window1::isDocumentChanged() const {
    return myTextView->model()->isModified();
}

bool Window1::isReusableForOpening() const {
    const QString file = documentFile();
    return !isDocumentChanged() && !myTextView->myTextHasChanged && myTextView->model()->length() == 0 &&
           myTextView->isEditable() && (file.isEmpty() || !QFileInfo::exists(file));
}

QString Window1::documentFile() const {
    return SaveDocument::documentFile(fc.get());
}

QString Window1::representedFile() const {
    return windowFilePath();
}

QString Window1::displayTitle() const {
    return windowTitle();
}

void Window1::CheckUndo() {
    myTextView->syncChangedMark();
}

void Window1::markFileNoLongerMatches() {
    myTextView->model()->markUnsaved();
    CheckUndo();
}

void Window1::othersNoLongerMatchDisk(const FileClass::DiskState& replaced) {
    const QString written = documentFile();
    for (QWidget* window : WindowOrder::windowsOfKind(WindowOrder::Kind::Document)) {
        auto* other = qobject_cast<Window1*>(window);
        if (!other || other == this || !other->fc || other->documentFile().isEmpty()) continue;
        // Its path, or the file it read (another name of it) written in place.
        if (other->documentFile() == written || other->fc->diskState().sameFile(replaced))
            other->markFileNoLongerMatches();
    }
}

// ---- Events ------------------------------------------------------------------------------------

bool Window1::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::WinIdChange:
        // A new native window (first show, or floating turned on or off) takes the plain title
        // after this event; the title bar gets its mark back as soon as that title arrives.
        if (QWindow* handle = windowHandle())
            connect(handle, &QWindow::windowTitleChanged, this, &Window1::showEditedMark,
                    Qt::UniqueConnection);
        showEditedMark();
        break;
    case QEvent::ModifiedChange:
    case QEvent::WindowTitleChange:
        showEditedMark();
        break;
    default:
        break;
    }
    return handled;
}

void Window1::setVisible(bool visible) {
    // Qt hands a new native window the modified state as a title placeholder, which plain titles
    // do not have; the mark is shown by showEditedMark instead.
    const bool marked = visible && !testAttribute(Qt::WA_WState_Created) && isWindowModified();
    if (marked) setAttribute(Qt::WA_WindowModified, false);
    QMainWindow::setVisible(visible);
    if (marked) setAttribute(Qt::WA_WindowModified, true);
    showEditedMark();
}

// The title bar shows the changed mark; windowTitle() stays the plain title that menus, dialogs
// and the save panel use.
void Window1::showEditedMark() {
    QWindow* handle = windowHandle();
    if (!handle) return;
    const QString shown = EditedMark::shownTitle(windowTitle(), isWindowModified());
    if (handle->title() != shown) handle->setTitle(shown);
}

void Window1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (!findBar->hasFocusInside()) myTextView->setFocus(Qt::ActiveWindowFocusReason);
        Q_EMIT becameActive(this);
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            WindowEx::AdjustWindow(this); // back from the dock
    }
    QMainWindow::changeEvent(event);
}

void Window1::closeEvent(QCloseEvent* event) {
    if (isFullScreen()) showNormal(); // leaves full screen whatever follows
    if (!skipQuestion_ && !Quitting && isDocumentChanged()) {
        raise();
        activateWindow();
        if (SaveAlert() != 2) {
            event->ignore(); // Save and Cancel keep the window open (and stop a quit)
            return;
        }
        Quitting = true;
    }
    event->accept();
    if (!closeReported_) {
        closeReported_ = true;
        services_.shell.closeThisWindow(this);
    }
}

void Window1::closeWithoutAsking() {
    skipQuestion_ = true;
    if (!close()) skipQuestion_ = false;
}

// ---- Deferred work -----------------------------------------------------------------------------

void Window1::onSelectionChanged() {
    if (!UseCopySelected) return;
    if (myTextView->selectedRange().length <= 0) return;
    myTextView->editing().copy();
    CopyedTimer->start();
}

void Window1::CopyedTimer_Action() {
    const Theme::ThemeClass& theme = *myTextView->sc;
    const Color base = theme.SelectColorUseSystem
                           ? forNSColor::NSColorToColor(myTextView->palette().color(QPalette::Highlight))
                           : theme.SelectColor;
    flashBase_ = forNSColor::ColorToNSColor(base);
    myTextView->drawing().setSelectedTextBackground(
        forNSColor::ColorToNSColor(forNSColor::ColorToComplementary(base)));
    flashEndTimer_->start(); // the base colour again 0.1 s later, without blocking
}

void Window1::ShowAlertWarning() {
    Other::AlertRequest request;
    request.icon = Other::AlertIcon::Caution;
    request.actionCaption = Localized::kShowCheckup();
    request.cancelCaption = Localized::kCancel();
    request.showCancel = true;
    // On the window of the file that was opened, whichever window is in front.
    request.parent = this;
    if (Localization::isJapanese()) {
        request.message = QStringLiteral("特定文字が検出されました。");
        request.explanation =
            QStringLiteral("確認パネルで詳細を確認できます。後で確認パネルで調べることもできます。");
    } else {
        request.message = QStringLiteral("A specific character was detected.");
        request.explanation = QStringLiteral(
            "You can check details on Checkup panel. You can check it later on Checkup panel.");
    }
    if (Other::showAlert(services_.shell.alertSink(), request) == Other::AlertButton::Action)
        services_.panels.ShowCheckupPanelAndStart();
}

// ---- Opening -----------------------------------------------------------------------------------

void Window1::showOpenedText(OpenedText opened) {
    std::shared_ptr<FileClass> record = opened.fc ? opened.fc : std::make_shared<FileClass>();
    QString text = std::move(opened.text);
    const QString name = QFileInfo(opened.file).fileName();
    bool checkupHit = false;
    // An XML file keeps its text as it is and is not checked.
    if (!text.isEmpty() && record->Extention.compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
        text = OpenedTextForm::prepare(std::move(text));
        // Work of its own, which the user may cancel alone: the file still opens, without the
        // warning.
        LongWork::run(
            services_.shell.longWorkHost(), LongWorkLocalized::kWorkChecking().arg(name), true,
            [&] { checkupHit = services_.document.CheckupCommon(text); }, 0, LongWork::Escape::Cancels);
    }
    // One load: caret at the start, scrolled to the top, unchanged, nothing to undo.
    myTextView->setString(text);
    CheckUndo();
    fc = record;

    if (record->isPleinText) {
        setWindowTitle(opened.title.isEmpty() ? name : opened.title);
        setWindowFilePath(opened.file);
        // A UTF-16 file read behind a byte-order mark is recorded as the form saved with one.
        EncodingID code = record->useEncodingID;
        if (record->HasBOM && (code == EncodingID::UTF16LE || code == EncodingID::UTF16BE))
            code = EncodingID::UTF16;
        EncodingInfoLabel->setText(openedLabel(*record, code));
        record->useEncodingID = code;
    } else {
        setWindowTitle(opened.title.isEmpty() ? name + QStringLiteral(".txt") : opened.title);
        setWindowFilePath(QString());
    }
    if (text.isEmpty()) {
        EncodingInfoLabel->clear();
        record->useEncodingID = EncodingID::NotDetermined;
        record->LinebreaksID = LineBreakID::NotDetermined;
    }
    services_.shell.SetOpenRecentMenu(opened.file); // the file goes to the top of Open Recent
    if (checkupHit) AlertTimer->start();
}

// ---- Saving ------------------------------------------------------------------------------------

int Window1::SaveAlert() {
    switch (SaveDocument::askSaveChanges(services_.shell.alertSink(), displayTitle(), this)) {
    case SaveDocument::SaveAlertAnswer::Save:
        // The same steps as File > Save: the save preferences first, then in place or the panel.
        FileSave_Action();
        return 0;
    case SaveDocument::SaveAlertAnswer::DontSave:
        return 2;
    case SaveDocument::SaveAlertAnswer::Cancel:
        break;
    }
    return 1;
}

void Window1::saveFileSetting() {
    SaveDocument::saveFileSetting(services_.saveChoices);
}

void Window1::saveFileStart(const SaveDocument::SaveRoute& route) {
    if (route.showSavePanel)
        showSavePanel(route.file);
    else
        saveFile(route.file, false, QApplication::activeWindow());
}

bool Window1::FileSave_Action() {
    myTextView->model()->breakUndoCoalescing();
    saveFileStart(SaveDocument::FileSave(services_.saveChoices, fc.get(), representedFile()));
    return true;
}

bool Window1::FileSaveAs_Action() {
    myTextView->model()->breakUndoCoalescing();
    saveFileSetting();
    showSavePanel(documentFile());
    return true;
}

void Window1::showSavePanel(const QString& file) {
    // The choice comes from inside the sheet's own accept: the save (long work, perhaps an alert)
    // runs once that has returned and the sheet is gone.
    if (SavePanel::MyNSSavePanel* panel =
            SavePanel::ShowSavePanel(shellAlerts_, file, this, true, services_.saveChoices))
        connect(panel, &SavePanel::MyNSSavePanel::fileChosen, this, [this, panel](const QString& chosen) {
            // The window the sheet was opened from has the keys again, the sheet gone, as the
            // save ends.
            const QPointer<QWidget> opener = panel->opener();
            LongWork::later(this, [this, chosen, opener] { saveFile(chosen, true, opener); });
        });
}

bool Window1::saveFile(const QString& file, bool rename, QWidget* keysWith) {
    const QPointer<QWidget> keysBack = keysWith;
    // Asked before the work begins: another program's bytes are never replaced unasked.
    if (!SaveDocument::mayWriteOver(services_.shell.alertSink(), fc.get(), file, this)) return false;
    const FileClass::DiskState replaced = FileClass::diskStateOf(file);
    SaveDocument::SaveResult result;
    // Memory that runs out while the bytes are made ends the save with an alert, the file and the
    // document as they were.
    const bool completed =
        Other::runWithinMemory(services_.shell.alertSink(), LocalizedMenu::kSave(), this, [&] {
            const LongWork::Scope work(services_.shell.longWorkHost(),
                                       LongWorkLocalized::kWorkSaving().arg(QFileInfo(file).fileName()),
                                       false, myTextView->model()->length());
            // The bytes are encoded straight from the document's storage: no copy of its whole text.
            const TextModel* model = myTextView->model();
            const SaveDocument::TextPieces text{
                model->length(),
                [model](const std::function<bool(QStringView)>& piece) { model->forEachPiece(piece); }};
            // The choices as they stand now: a save panel may change the shared record meanwhile.
            const SaveDocument::SaveChoices choices = services_.saveChoices;
            result = SaveDocument::saveFile(services_.shell.alertSink(), text, file, fc.get(), choices, this);
        });
    if (!completed || result.status != SaveDocument::SaveStatus::Saved) return false;
    fc = std::make_shared<FileClass>(result.fc);
    EncodingInfoLabel->setText(result.label);
    myTextView->clearChangedMark();
    myTextView->model()->breakUndoCoalescing();
    othersNoLongerMatchDisk(replaced);
    if (rename) {
        setWindowTitle(result.title);
        setWindowFilePath(file);
        services_.shell.SetOpenRecentMenu(file); // the list and its submenu
    }
    show();
    raise();
    QWidget* keys = keysBack && keysBack->isVisible() ? keysBack.data() : this;
    if (QApplication::activeWindow() != keys) keys->activateWindow();
    return true;
}
