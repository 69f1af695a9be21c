// The document window's menu commands: their enabling, ticks and texts, and the View, Edit and
// Tools commands, the window modes and the information sheet.
#include "document/InfoCounts.h"
#include "document/LineTools.h"
#include "document/ui/FindBar.h"
#include "document/ui/InfoSheet.h"
#include "document/ui/Shell.h"
#include "document/ui/SwitchBar.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/forNSTextViewOps.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowHints.h"
#include "text/KeptMark.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/TextEdits.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace {

// The tick of Edit > Prevent Editing, shared by every document window as the one menu bar's is.
bool g_preventEditingTick = false;

bool fileExists(const QString& file) {
    return !file.isEmpty() && QFileInfo::exists(file);
}

// From this many units, a tool on the selection and the counts of Info are long work: the busy
// cursor shows, and the progress window with Cancel when it takes a while.
constexpr qsizetype kLargeText = qsizetype(1) << 20;
// A piece of the document longer than this is read a stretch of this many units at a time, so that
// the windows may repaint between two.
constexpr qsizetype kStretch = qsizetype(1) << 20;

// A tool's form that reads the document where it lies (each also reads a text held whole).
constexpr auto onDocument(LineTools::Rewrite (*tool)(const LineTools::Source&, LineTools::Range)) {
    return tool;
}

// The document's text as the tools read it: where it lies, piece by piece of its storage, pieces
// that lie one after another in memory (the text as it was loaded) together, a stretch of at most
// kStretch units at a time. The tool runs inside one call that lets nothing else of the program run
// (as long work, only painting), so the pieces stay as they are until it returns.
class DocumentText : public LineTools::Source {
public:
    explicit DocumentText(const TextModel& model) : model_(model) {}
    qsizetype length() const override { return model_.length(); }
    void read(LineTools::Range range, const std::function<void(QStringView)>& stretch) const override {
        const qsizetype end = range.start + range.length;
        if (range.length <= 0) return;
        QStringView run; // read, not yet given
        const auto give = [&] {
            for (qsizetype i = 0; i < run.size(); i += kStretch)
                stretch(run.sliced(i, std::min(kStretch, run.size() - i)));
            run = {};
        };
        qsizetype at = 0;
        model_.forEachPiece([&](QStringView piece) {
            const qsizetype from = std::max(range.start - at, qsizetype(0));
            const qsizetype to = std::min(end - at, piece.size());
            at += piece.size();
            if (from >= to) return at < end;
            const QStringView part = piece.sliced(from, to - from);
            if (!run.isEmpty() && run.data() + run.size() == part.data() &&
                run.size() + part.size() <= kStretch) {
                run = QStringView(run.data(), run.size() + part.size());
            } else {
                give();
                run = part;
            }
            return at < end;
        });
        give();
    }

private:
    const TextModel& model_;
};

// Ticks the shared menu item at once (the shell re-reads every tick before a menu opens).
void tick(ShellServices& shell, const char* name, bool on) {
    if (QAction* action = shell.menuAction(QString::fromLatin1(name)); action && action->isCheckable())
        action->setChecked(on);
}

} // namespace

bool Window1::preventEditingTick() {
    return g_preventEditingTick;
}

// ---- Enabling ----------------------------------------------------------------------------------

bool Window1::menuItemState(const QString& name, MenuItemState* state) {
    MenuItemState s;
    s.enabled = true;
    const bool changed = isDocumentChanged();
    const TextRange sel = myTextView->selectedRange();
    if (name == QLatin1String("FileSave")) {
        // Disabled only for an unchanged window whose file exists.
        const QString shown = representedFile();
        s.enabled = changed || !fileExists(shown);
        s.text = LocalizedMenu::fileSaveText(!shown.isEmpty());
    } else if (name == QLatin1String("EditPreventEditing")) {
        s.enabled = !changed;
        s.checked = g_preventEditingTick;
    } else if (name == QLatin1String("ViewInvisibles")) {
        s.checked = myTextView->appearance().myShowInvisibles;
    } else if (name == QLatin1String("ViewTabStops")) {
        s.checked = myTextView->appearance().myShowTabLines;
    } else if (name == QLatin1String("ViewLineWrap")) {
        s.checked = myTextView->lineWrap();
    } else if (name == QLatin1String("ViewPrioritizeSpeed")) {
        s.checked = myTextView->allowsNonContiguousLayout();
    } else if (name == QLatin1String("ToolsSelectCopy")) {
        s.checked = UseCopySelected;
    } else if (name == QLatin1String("ToolsFloating")) {
        s.checked = floating_;
    } else if (name == QLatin1String("ToolsReplaceAllLineBreaks")) {
        s.enabled = myTextView->model()->length() > 0;
    } else if (name == QLatin1String("ToolsRemoveLineBreaks") ||
               name == QLatin1String("ToolsReverseSelectedRows") ||
               name == QLatin1String("ToolSortAscending") || name == QLatin1String("ToolSortDescending") ||
               name == QLatin1String("ToolsComposeCCCSelection")) {
        s.enabled = sel.length > 0;
    } else if (name != QLatin1String("FileSaveAs") && name != QLatin1String("EditSeparateUndo") &&
               name != QLatin1String("EditDeleteSpecial") && name != QLatin1String("EditFindBar") &&
               name != QLatin1String("ViewZoomIn") && name != QLatin1String("ViewZoomOut") &&
               name != QLatin1String("ViewInfo") && name != QLatin1String("WindowAdjustPosition") &&
               name != QLatin1String("WindowRegister")) {
        return false;
    }
    if (state) *state = s;
    return true;
}

// ---- Commands ----------------------------------------------------------------------------------

bool Window1::handleMenuCommand(const QString& name) {
    MenuItemState state;
    if (!menuItemState(name, &state)) return false;
    if (!state.enabled) return true; // the enabling was stale: nothing to do
    using LineTools::Range;
    if (name == QLatin1String("FileSave")) {
        FileSave_Action();
    } else if (name == QLatin1String("FileSaveAs")) {
        FileSaveAs_Action();
    } else if (name == QLatin1String("EditSeparateUndo")) {
        myTextView->model()->breakUndoCoalescing();
    } else if (name == QLatin1String("EditDeleteSpecial")) {
        applyLineTool(LocalizedMenu::kDeleteSpecial(), onDocument(LineTools::DeleteSpecial));
    } else if (name == QLatin1String("EditFindBar")) {
        showFindBar();
    } else if (name == QLatin1String("EditPreventEditing")) {
        togglePreventEditing();
    } else if (name == QLatin1String("ViewZoomIn")) {
        zoom(1.0);
    } else if (name == QLatin1String("ViewZoomOut")) {
        zoom(-1.0);
    } else if (name == QLatin1String("ViewInvisibles")) {
        toggleInvisibles();
    } else if (name == QLatin1String("ViewTabStops")) {
        toggleTabLines();
    } else if (name == QLatin1String("ViewLineWrap")) {
        myTextView->setLineWrap(!myTextView->lineWrap());
    } else if (name == QLatin1String("ViewPrioritizeSpeed")) {
        myTextView->setAllowsNonContiguousLayout(!myTextView->allowsNonContiguousLayout());
    } else if (name == QLatin1String("ToolsRemoveLineBreaks")) {
        removeLineBreaks();
    } else if (name == QLatin1String("ToolsReplaceAllLineBreaks")) {
        replaceAllLineBreaksWithLF();
    } else if (name == QLatin1String("ToolSortAscending") || name == QLatin1String("ToolSortDescending")) {
        const bool ascending = name == QLatin1String("ToolSortAscending");
        applyLineTool(Localized::kSorttheSelectedRow(),
                      [ascending](const LineTools::Source& text, Range sel) {
                          return LineTools::SortSelectedRows(text, sel, ascending);
                      });
    } else if (name == QLatin1String("ToolsReverseSelectedRows")) {
        applyLineTool(Localized::kReverseSelectedRows(), onDocument(LineTools::ReverseSelectedRows));
    } else if (name == QLatin1String("ToolsComposeCCCSelection")) {
        applyLineTool(Localized::kComposeCCCSelection(), onDocument(LineTools::ComposeSelection));
    } else if (name == QLatin1String("ToolsFloating")) {
        WindowFloat(!floating_);
        tick(services_.shell, "ToolsFloating", floating_);
    } else if (name == QLatin1String("ToolsSelectCopy")) {
        RunSelectCopy(!UseCopySelected);
        tick(services_.shell, "ToolsSelectCopy", UseCopySelected);
    } else if (name == QLatin1String("ViewInfo")) {
        ViewInfo_Action();
    } else if (name == QLatin1String("WindowRegister")) {
        ShowRegisterFrameSheet();
    } else if (name == QLatin1String("WindowAdjustPosition")) {
        WindowEx::AdjustWindow(this);
    }
    return true;
}

void Window1::applyLineTool(const QString& name, const LineTool& tool) {
    workOnSelection(name, [&](const LineTools::Source& text, LineTools::Range sel) {
        const LineTools::Rewrite rewrite = tool(text, sel);
        if (!rewrite.apply) return;
        // A last chance to repaint and to be cancelled, also for a tool that read nothing.
        LongWork::poll();
        LongWork::beginWriting(rewrite.text.size());
        applyRewrite(rewrite);
    });
}

void Window1::workOnSelection(const QString& name, const SelectionWork& work) {
    // What the tool builds from a large selection that the memory available cannot take ends it
    // with an alert, the document as it was.
    Other::runWithinMemory(services_.shell.alertSink(), name, this, [&] {
        const TextRange sel = myTextView->selectedRange();
        const DocumentText text(*myTextView->model());
        // Nothing is written until the tool has read the whole selection: until then it can be
        // cancelled, the document as it was.
        if (sel.length >= kLargeText)
            LongWork::run(services_.shell.longWorkHost(), LongWorkLocalized::kWorkEditing(), true, [&] {
                work(text, {sel.start, sel.length});
            });
        else
            work(text, {sel.start, sel.length});
    });
}

void Window1::removeLineBreaks() {
    workOnSelection(
        Localized::kRemoveLineBreaks(), [this](const LineTools::Source& text, LineTools::Range range) {
            // Only the edits that remove the breaks are made: the chunks of the text are rewritten
            // where they lie and the step holds only the breaks, so no second text is built.
            TextEdits edits = LineTools::RemoveLineBreaks(text, range);
            const TextRange sel{range.start, range.length};
            LongWork::poll();
            if (!myTextView->isEditable()) return;
            if (edits.isEmpty()) {
                // There is no equality test: a selection without a break is replaced by the same
                // text, as one undoable step, as every selection is.
                QString same = myTextView->model()->text(sel.start, sel.length);
                LongWork::beginWriting(sel.length);
                applyRewrite(LineTools::replaceSelection(range, std::move(same), true));
                return;
            }
            const TextRange result{sel.start, sel.length + edits.delta()};
            LongWork::beginWriting(sel.length);
            // Undone, the step selects the selection it rewrote; redone, the caret ends after the
            // result, as for a replacement of the selection.
            if (!myTextView->editing().ReplaceEditsIn(std::move(edits), {sel, {result.end(), 0}})) return;
            myTextView->setSelectedRange(result.start, result.length);
            // The result is brought into view as a replacement of the selection brings it.
            myTextView->scrollRangeToVisible(result.end(), 0);
            // Typing afterwards starts a step of its own.
            myTextView->model()->breakUndoCoalescing();
        });
}

void Window1::replaceAllLineBreaksWithLF() {
    if (!myTextView->isEditable()) return;
    TextModel& model = *myTextView->model();
    Other::runWithinMemory(services_.shell.alertSink(), Localized::kReplaceAllLineBreaksWithLF(), this, [&] {
        LongWork::run(services_.shell.longWorkHost(), LongWorkLocalized::kWorkEditing(), true, [&] {
            // The text is read where it lies, piece by piece: only the edits are made.
            LineTools::LineBreaksToLF toLF;
            model.forEachPiece([&toLF](QStringView piece) {
                toLF.add(piece);
                LongWork::poll();
                return true;
            });
            TextEdits edits = toLF.finish();
            if (edits.isEmpty()) return;
            LongWork::beginWriting(model.length());
            // The selection keeps its numbers, held inside the shorter text.
            myTextView->editing().ReplaceAllEdits(std::move(edits));
        });
    });
}

void Window1::applyRewrite(const LineTools::Rewrite& rewrite) {
    if (!rewrite.apply) return;
    if (rewrite.ofSelection) {
        if (!myTextView->isEditable()) return;
        myTextView->setSelectedRange(rewrite.replaced.start, rewrite.replaced.length);
        forNSTextView::insertTextSelection(myTextView, rewrite.text);
    } else if (!myTextView->editing().replaceCharacters(rewrite.replaced.start, rewrite.replaced.length,
                                                        rewrite.text)) {
        return; // read-only
    }
    myTextView->setSelectedRange(rewrite.selection.start, rewrite.selection.length);
    if (rewrite.breakUndoCoalescing) myTextView->model()->breakUndoCoalescing();
}

bool Window1::replaceAllText(const QString& text) {
    return myTextView->editing().ReplaceAllText(text);
}

bool Window1::setTextToDocument(const QString& text, bool selectionOnly) {
    // Typing just before never joins the run's step, and typing just after starts its own, also
    // when the run changes nothing.
    myTextView->model()->breakUndoCoalescing();
    if (!selectionOnly) return replaceAllText(text);
    const TextRange sel = myTextView->selectedRange();
    if (text.isEmpty())
        return sel.length > 0 && myTextView->editing().replaceCharacters(sel.start, sel.length, text);
    // Only the selected part is read: a large document is not copied for the comparison.
    if (myTextView->model()->text(sel.start, sel.length) == text) return false;
    if (!myTextView->editing().replaceCharacters(sel.start, sel.length, text)) return false;
    myTextView->setSelectedRange(sel.start, text.size());
    myTextView->model()->breakUndoCoalescing();
    return true;
}

bool Window1::setEditsToDocument(TextEdits edits) {
    myTextView->model()->breakUndoCoalescing();
    return myTextView->editing().ReplaceAllEdits(std::move(edits));
}

void Window1::runFormattingSet(Window1* window, const QString& name, bool selectionOnly,
                               const SetEdits& edits, const SetResult& whole) {
    QuimbrelTextView* view = window->myTextView;
    if (view->model()->length() == 0 || (selectionOnly && view->selectedRange().length == 0)) return;
    const QPointer<Window1> target(window);
    // A result too large for the memory available ends the run with the document as it was.
    Other::runWithinMemory(window->services().shell.alertSink(), name, window, [&] {
        // The work shows itself before its first whole-text step: reading the text is part of it.
        LongWork::Host& host = window->services_.shell.longWorkHost();
        LongWork::run(host, LongWorkLocalized::kWorkRunningSet().arg(name), true, [&] {
            // A copy of an edited text is not begun where the memory available cannot take it.
            QString text = selectionOnly ? forNSTextView::selText(view) : view->copyOfWholeText();
            if (text.isEmpty()) return;
            const qsizetype start = selectionOnly ? view->selectedRange().start : 0;
            if (!selectionOnly && edits) {
                // The whole result is never made.
                if (std::optional<TextEdits> changes = KeptMark::editsPastMark(text, start, edits)) {
                    const qsizetype size = text.size();
                    // The document's own text is no longer held here, so that writing the changes
                    // may reuse its memory.
                    text = QString();
                    // What writing the changes and then their undo take.
                    MemoryBound::ensureAvailable(view->model()->editsMemory(*changes));
                    LongWork::beginWriting(size);
                    if (target) target->setEditsToDocument(*std::move(changes));
                    return;
                }
            }
            const QString result = KeptMark::workPastMark(text, start, whole);
            text = QString();
            // The whole text is written as the edits that turn the present one into it.
            const qsizetype replaced = selectionOnly ? view->selectedRange().length : view->model()->length();
            MemoryBound::ensureAvailable(MemoryBound::bytesToWrite(replaced, result.size()) +
                                         (selectionOnly ? 0 : result.size() * qint64(sizeof(QChar))));
            LongWork::beginWriting(result.size());
            if (target) target->setTextToDocument(result, selectionOnly);
        });
    });
}

void Window1::applyPanelTheme() {
    // The theme panel, when it exists, shows the window's new value.
    if (services_.themes.themePanelExists())
        Theme::SetTheme(this, services_.themes, myTextView->sc, false, true, false);
}

void Window1::zoom(double step) {
    Theme::ThemeClass& theme = *myTextView->sc;
    if (step > 0)
        theme.FontSize += 1.0;
    else if (theme.FontSize > 9.0)
        theme.FontSize -= 1.0;
    Theme::SetTheme(this, services_.themes, myTextView->sc, true, services_.themes.themePanelExists(), false);
}

void Window1::toggleInvisibles() {
    TextAppearance look = myTextView->appearance();
    look.myShowInvisibles = !look.myShowInvisibles;
    myTextView->setAppearance(look);
    tick(services_.shell, "ViewInvisibles", look.myShowInvisibles);
    applyPanelTheme();
}

void Window1::toggleTabLines() {
    TextAppearance look = myTextView->appearance();
    look.myShowTabLines = !look.myShowTabLines;
    myTextView->setAppearance(look);
    tick(services_.shell, "ViewTabStops", look.myShowTabLines);
    applyPanelTheme();
}

void Window1::togglePreventEditing() {
    g_preventEditingTick = !g_preventEditingTick;
    tick(services_.shell, "EditPreventEditing", g_preventEditingTick);
    myTextView->setEditable(!g_preventEditingTick);
    if (g_preventEditingTick) myTextView->editing().undoDeleteAll();
    centralWidget()->repaint(); // the separator line shows whether the text can be edited
}

void Window1::showFindBar() {
    forNSTextView::setUsesFindBar(myTextView, true);
    forNSTextView::setIncrementalSearchingEnabled(myTextView, true);
    myTextView->showFindInterface(); // the view asks the window for its find bar
}

// ---- Window modes ------------------------------------------------------------------------------

void Window1::WindowFloat(bool on) {
    if (on) {
        show();
        raise();
    }
    if (floating_ != on) {
        floating_ = on;
        Qt::WindowFlags flags = windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, on);
        if (QWindow* native = windowHandle()) {
            // The native window takes the new level as it is: no hiding, no new window.
            overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
        // The panels stay above a floating document window too.
        WindowHints::followDocumentLevels();
    }
    if (on) activateWindow();
    SwitchContainer1->repaint();
}

void Window1::RunSelectCopy(bool on) {
    UseCopySelected = on;
    // What is selected already is copied as a new selection would be.
    if (on) onSelectionChanged();
    SwitchContainer1->repaint();
}

void Window1::ShowRegisterFrameSheet() {
    services_.panels.ShowRegisterFrameSheet(this);
}

void Window1::ViewInfo_Action() {
    // Counted where the text lies, piece by piece: neither the text nor the selection is copied.
    const TextRange sel = myTextView->selectedRange();
    const TextModel& model = *myTextView->model();
    InfoCounts::Counter whole;
    InfoCounts::Counter selected;
    const auto count = [&] {
        qsizetype at = 0;
        model.forEachPiece([&](QStringView piece) {
            // A long piece a stretch at a time, so that the windows repaint and Cancel is taken.
            for (qsizetype from = 0; from < piece.size(); from += kStretch) {
                const QStringView stretch = piece.sliced(from, std::min(kStretch, piece.size() - from));
                whole.add(stretch);
                const qsizetype begin = std::clamp<qsizetype>(sel.start - at, 0, stretch.size());
                const qsizetype end = std::clamp<qsizetype>(sel.end() - at, 0, stretch.size());
                if (begin < end) selected.add(stretch.sliced(begin, end - begin));
                at += stretch.size();
                LongWork::poll();
            }
            return true;
        });
    };
    if (model.length() < kLargeText)
        count();
    else if (!LongWork::run(services_.shell.longWorkHost(), LongWorkLocalized::kWorkCounting(), true, count))
        return; // cancelled: no counts to show
    InfoSheet::showCounts(this, InfoCounts::count(whole, selected));
}
