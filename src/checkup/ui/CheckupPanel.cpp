// The checkup panel: its opening, splitter, hiding and reset, the run over a document window and
// the code points of the examined document's selection.
#include "checkup/ui/CheckupPanel.h"

#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/ContainerResult.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SmallSplitter.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/forNSTextViewOps.h"
#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "shared/forCodePoint.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowEx.h"
#include "text/LongWork.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

#include <optional>

namespace Checkup {

namespace {

constexpr int kSplitterLayoutTop = 195;
constexpr int kSplitterHeight = 10;
constexpr int kTopMargin = 100;
constexpr int kBottomMargin = 160;
// The label lists this many code points of a selection at most; the test for the hit's code point
// still looks at the whole selection.
constexpr int kLabelTokens = 200;

} // namespace

CheckupPanel::CheckupPanel(CheckupServices& services)
    : ToolPanel({&forPlefs::pCheckupPanelY, &forPlefs::pCheckupPanelX, &forPlefs::pCheckupPanelWidth,
                 &forPlefs::pCheckupPanelHeight}),
      services_(services) {
    setWindowTitle(Localized::kCheckupChar());
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setSizeGripEnabled(false);
    resize(330, 450);
    setMinimumSize(280, 370);
    setMaximumSize(32000, 32000);

    ContainerSetting1 = new ContainerSetting(services, this);
    ContainerSetting1->setGeometry(0, 0, 330, kSplitterLayoutTop);
    SmallSplitter1 = new SmallSplitter(this);
    SmallSplitter1->setObjectName(QStringLiteral("SmallSplitter1"));
    SmallSplitter1->setGeometry(0, kSplitterLayoutTop, 330, kSplitterHeight);
    SmallSplitter1->SetTopLeftMargin(kTopMargin);
    SmallSplitter1->SetBottomRightMargin(kBottomMargin);
    ContainerResult1 = new ContainerResult(this);
    ContainerResult1->setGeometry(0, kSplitterLayoutTop + kSplitterHeight, 330, 246);
    // Tab goes on from the upper part's last control to the results below the splitter.
    setTabOrder(ContainerSetting1->AddRemoveButtons1, ContainerResult1->Listbox1);

    // The splitter keeps its distance from the top when the window is resized.
    connect(SmallSplitter1, &SmallSplitter::Open, this,
            [this] { SmallSplitter1->setAnchors(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge); });
    connect(SmallSplitter1, &SmallSplitter::MouseDrag, this, &CheckupPanel::SmallSplitter1_MouseDrag);
    openControls(this);
    ContainerSetting1->Event_Open();
    ContainerSetting1->w = this;
    ContainerResult1->w = this;

    // Opening.
    Alive::myCheckupPanel = this;
    placeAtStoredFrame();
    if (forPlefs::pCheckupSplitterPos < kTopMargin) forPlefs::pCheckupSplitterPos = 240;
    setSplitterTop(int(forPlefs::pCheckupSplitterPos));
    WindowEx::AdjustWindow(this);
    layoutPanes();
    showCurrentWindowName();
}

CheckupPanel::~CheckupPanel() {
    if (Alive::myCheckupPanel == this) Alive::myCheckupPanel = nullptr;
}

CheckupPanel* CheckupPanel::current() {
    return qobject_cast<CheckupPanel*>(Alive::myCheckupPanel.data());
}

CheckupPanel* CheckupPanel::showPanel(CheckupServices& services) {
    return showSingle<CheckupPanel>(Alive::myCheckupPanel, services);
}

void CheckupPanel::setSplitterTop(int top) {
    SmallSplitter1->move(0, top);
    setMinimumHeight(top + kSplitterHeight + kBottomMargin);
    layoutPanes();
}

void CheckupPanel::layoutPanes() {
    // Below the menu bar while one shows: the splitter moves down and up with the bar.
    const int bar = menuBarHeight();
    if (bar != laidOutBar_) {
        SmallSplitter1->move(0, SmallSplitter1->y() + bar - laidOutBar_);
        laidOutBar_ = bar;
    }
    const int W = width();
    const int top = SmallSplitter1->y();
    const int bottom = top + SmallSplitter1->height();
    ContainerSetting1->setGeometry(0, bar, W, top - bar);
    SmallSplitter1->setGeometry(0, top, W, kSplitterHeight);
    ContainerResult1->setGeometry(0, bottom, W, std::max(0, height() - bottom));
}

void CheckupPanel::resizeEvent(QResizeEvent* event) {
    ToolPanel::resizeEvent(event);
    layoutPanes();
}

void CheckupPanel::SmallSplitter1_MouseDrag(int, int) {
    // Stored only when the panel closes.
    setSplitterTop(SmallSplitter1->y());
}

bool CheckupPanel::Event_CancelClose(bool quitting) {
    if (quitting) return false;
    hide();
    Initialize();
    return true;
}

void CheckupPanel::Event_Close() {
    forPlefs::pCheckupSplitterPos = SmallSplitter1->y() - menuBarHeight();
    if (Alive::myCheckupPanel == this) Alive::myCheckupPanel = nullptr;
}

void CheckupPanel::Initialize() {
    TargetWin = nullptr;
    ContainerResult1->removeAllRowsForReset();
    showCurrentWindowName();
    ContainerResult1->setLabelText(Localized::kCodePointInSelection());
    ContainerResult1->DeleteButton->setEnabled(false);
    ListRows* rows = ContainerSetting1->ListBox1->rows();
    // The hits stay in the rows; only the counts go.
    for (int i = 0; i < rows->count(); ++i)
        rows->setCell(i, 1, QString());
}

void CheckupPanel::showCurrentWindowName() {
    if (TargetWin) return;
    ContainerSetting1->setWindowName(Shell::w ? Shell::w->displayTitle() : QString(), false);
}

void CheckupPanel::ShowCodepointInSelection(const MatchClass& hit) {
    if (!TargetWin) return;
    const TextRange range = TargetWin->myTextView->selectedRange();
    if (range.length <= 0) {
        ContainerResult1->setLabelTokens({}, {}, false);
        ContainerResult1->DeleteButton->setEnabled(false);
        return;
    }
    // Whole tokens only: F900 is not marked inside 2F900. An empty hit marks nothing.
    bool ok = false;
    const uint wanted = hit.CodePoint.isEmpty() ? 0 : hit.CodePoint.toUInt(&ok, 16);
    const bool marks = ok && !hit.MatchText.isEmpty();
    QStringList tokens;
    QList<int> marked;
    bool found = false;
    bool more = false;
    bool done = false;
    // The selection is read a stretch at a time where it lies, never copied whole: a selection as
    // large as the document costs no more memory than a small one. Each stretch reads one unit
    // more, so that a surrogate pair its end cuts is read whole by the next.
    const TextModel& model = *TargetWin->myTextView->model();
    constexpr qsizetype kStretch = 64 * 1024;
    QString scratch;
    for (qsizetype at = range.start; at < range.end() && !done;) {
        const qsizetype n = std::min(kStretch + 1, range.end() - at);
        const QStringView part = model.textView(at, n, scratch);
        const qsizetype stop = at + n == range.end() ? part.size() : part.size() - 1;
        qsizetype i = 0;
        while (i < stop) {
            const char32_t c =
                part.at(i).isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate()
                    ? QChar::surrogateToUcs4(part.at(i), part.at(i + 1))
                    : part.at(i).unicode();
            const qsizetype units = c > 0xFFFF ? 2 : 1;
            const bool equal = marks && c == wanted;
            found = found || equal;
            if (tokens.size() < kLabelTokens) {
                if (equal) marked.append(int(tokens.size()));
                tokens.append(forCodePoint::CharacterToCodepoint(part.mid(i, units).toString()));
            } else {
                more = true;
                if (found) {
                    done = true;
                    break;
                }
            }
            i += units;
        }
        at += i;
    }
    ContainerResult1->setLabelTokens(tokens, marked, more);
    if (!found) ContainerResult1->DeleteButton->setEnabled(false);
}

Other::AlertSink& CheckupPanel::alertSink() {
    return services_.alertSink();
}

void CheckupPanel::CheckupStart() {
    runOn(Shell::w, forPlefs::pCheckupCompositeOnUpdate);
}

void CheckupPanel::CheckupAgainOnTarget() {
    if (TargetWin) runOn(TargetWin, false);
}

void CheckupPanel::runOn(Window1* target, bool compose) {
    ListRows* rows = ContainerSetting1->ListBox1->rows();
    // The scan comes first and writes nothing: cancelled, it leaves the panel's results and the
    // document as they were. The composite pass is scanned before it is written, and written, as
    // one undoable change (a composition that comes back empty never erases the document), only
    // once the scan is done.
    QList<ItemResult> results;
    // The length alone decides here: the text is read inside the work, which shows itself first.
    if (rows->count() > 0 && target && target->myTextView->model()->length() > 0) {
        QuimbrelTextView* view = target->myTextView;
        const QPointer<Window1> alive(target);
        bool done = false;
        // The scan reads the text in one string: a copy of an edited text that the memory available
        // cannot take, or a composition that outgrows it, ends the run with an alert and the panel
        // and the document as they were.
        const bool fits = Other::runWithinMemory(services_.alertSink(), Localized::kUpdate(), target, [&] {
            done = LongWork::run(
                services_.longWorkHost(), LongWorkLocalized::kWorkChecking().arg(target->displayTitle()),
                true,
                [&] {
                    std::optional<QString> composed;
                    if (compose && view->isEditable()) composed = ConpositeALL(view->copyOfWholeText());
                    const QList<CheckupClass> items =
                        ALL; // a message below may let the list change meanwhile
                    results = Checkup::CheckupStart(composed ? *composed : view->copyOfWholeText(), items);
                    if (composed) {
                        LongWork::beginWriting(composed->size());
                        view->editing().ReplaceAllText(*composed);
                    }
                },
                view->model()->length());
        });
        if (!fits || !done || !alive) return;
    }
    ContainerResult1->removeAllRows();
    ContainerResult1->setLabelDefault();
    if (rows->count() == 0) return;
    for (int i = 0; i < rows->count(); ++i) {
        ContainerSetting1->setRowTag(i, nullptr);
        rows->setCell(i, 1, QString());
    }
    if (!target) {
        TargetWin = nullptr;
        showCurrentWindowName();
        return;
    }
    TargetWin = target;
    ContainerSetting1->setWindowName(TargetWin->displayTitle(), true);
    if (results.isEmpty()) return;
    QPointer<CheckupPanel> alive(this);
    // The failures are shown together, naming their items, once the counts are in.
    QList<ItemError> errors;
    for (const ItemResult& result : std::as_const(results))
        if (!result.error.isEmpty())
            errors.append({result.error, result.hits ? result.hits->name() : QString()});
    for (qsizetype i = 0; i < results.size() && i < rows->count(); ++i) {
        ItemResult& result = results[i];
        if (!result.hits) continue;
        const qsizetype count = result.hits->size();
        ContainerSetting1->setRowTag(int(i), std::make_shared<const HitList>(std::move(*result.hits)));
        rows->setCell(int(i), 1, QString::number(count));
    }
    ReportItemErrors(services_.alertSink(), errors);
    if (!alive) return;
    // The selected row again: its hits fill the results.
    ListBoxGeneral* list = ContainerSetting1->ListBox1;
    const int selected = list->selectedRow();
    if (selected >= 0) {
        const QSignalBlocker blocker(list->selectionModel());
        list->setSelectedRow(-1);
    }
    list->setSelectedRow(selected);
}

} // namespace Checkup
