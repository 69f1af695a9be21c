// Every edit that the memory available allows can be undone and redone: each large edit runs in a
// copy of this process whose address space may grow only a little (RLIMIT_AS), with rooms around
// the least one it is allowed in. An edit whose undo would not fit is refused, with an alert naming
// it and the document as it was.
#include "AddressSpaceLimit.h"
#include "FindPanelWindow.h"
#include "RowBuilders.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/TextViewEditing.h"
#include "find/ui/FindPanel.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "text/Installed.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <malloc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr long kKiB = 1L << 10;
constexpr long kMiB = 1L << 20;

class EditAndUndoMemory : public ::testing::Test, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
        // Large blocks are mapped and given back to the system, never kept in the heap: the room a
        // child is given is then all the room it has, whatever the test made before.
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        // The commands end on the memory, never on a time limit of a busy machine.
        PcreBudget::setAllowance(tovtest::kPatientSearch);
    }

public:
    // Whether the document holds exactly `expected`, read piece by piece: no copy of it is made
    // where memory is short.
    bool holds(QStringView expected) const {
        const TextModel* model = view->model();
        if (model->length() != expected.size()) return false;
        qsizetype at = 0;
        return model->forEachPiece([&](QStringView piece) {
            const bool same = piece == expected.mid(at, piece.size());
            at += piece.size();
            return same;
        });
    }
};

// A large edit as a user makes it, and the command its memory alert names.
struct EditCase {
    const char* name;
    const char* command;
    std::function<void(EditAndUndoMemory&)> edit;
};

QList<Formatting::RowClass> setRows() {
    return {rowbuild::row(QStringLiteral("RegEx: PCRE"), QStringLiteral("qu(ick)"), QStringLiteral("\\1ly"))};
}

void replaceAll(QuimbrelTextView* view, FindPanel* panel) {
    view->setSelectedRange(0, 0);
    panel->findTextArea->setString(QStringLiteral("o"));
    panel->replaceTextArea->setString(QStringLiteral("0"));
    panel->CheckRegEx->setChecked(false);
    panel->CheckInSelection->setChecked(false);
    QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton);
}

TEST_F(EditAndUndoMemory, AnEditTheMemoryAllowsIsUndoneAndRedoneOrIsNotMade) {
    QString original;
    for (int i = 0; i < 140'000; ++i)
        original += QStringLiteral("the quick brown fox jumps over the lazy dog %1\n").arg(i % 10);
    ASSERT_GT(original.size(), qsizetype(1) << 20); // an edit of all of it is large
    const EditCase cases[] = {
        {"cut", "Cut",
         [](EditAndUndoMemory& t) {
             t.view->selectAll();
             QTest::keyClick(t.view, Qt::Key_X, Qt::ControlModifier);
         }},
        {"delete", "Delete",
         [](EditAndUndoMemory& t) {
             t.view->setSelectedRange(3, t.view->model()->length() - 6);
             QTest::keyClick(t.view, Qt::Key_Delete);
         }},
        {"typing over a selection", "Typing",
         [](EditAndUndoMemory& t) {
             t.view->selectAll();
             QTest::keyClicks(t.view, QStringLiteral("x"));
         }},
        {"Replace All", "Replace All", [](EditAndUndoMemory& t) { replaceAll(t.view, t.panel); }},
        {"set run", "Quickly",
         [](EditAndUndoMemory& t) {
             const QList<Formatting::RowClass> rows = setRows();
             Window1::runFormattingSet(
                 t.window, QStringLiteral("Quickly"), false,
                 [&](const QString& past, qsizetype offset) {
                     return Formatting::runUserSetEdits(Installed<FormattingServices>::get(), past, rows,
                                                        offset);
                 },
                 [&](const QString& text) {
                     return Formatting::runUserSet(Installed<FormattingServices>::get(), text, rows);
                 });
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The document owns its text alone, as one opened from a file does.
        const auto load = [&] {
            view->setString(QString(original.constData(), original.size()));
            window->CheckUndo();
        };
        load();
        // The edit's result, made here with no limit, and its undo and redo.
        c.edit(*this);
        const QString edited = view->copyOfWholeText();
        ASSERT_NE(edited, original);
        view->editing().undo();
        ASSERT_TRUE(holds(original));
        view->editing().redo();
        ASSERT_TRUE(holds(edited));
        load();
        ASSERT_FALSE(view->model()->canUndo());

        const std::string refused = std::string("refused\n\xE2\x80\x9C") + c.command +
                                    "\xE2\x80\x9D could not be completed: its result is too large for the "
                                    "memory available.";
        const std::string done = "done, undone, redone";
        // The edit in a room of `room` bytes: refused, with the document as it was and no step,
        // or made, undone and redone; anything else says what went wrong. Each alert follows.
        const auto underLimit = [&](long room) {
            return tovtest::runUnderAddressSpaceLimit(
                       room,
                       [&]() -> QByteArray {
                           c.edit(*this);
                           if (holds(original))
                               return view->model()->canUndo() ? "as it was, with a step" : "refused";
                           if (!holds(edited)) return "edited wrongly";
                           view->editing().undo();
                           if (!holds(original)) return "done, not undone";
                           view->editing().redo();
                           return holds(edited) ? "done, undone, redone" : "done, undone, not redone";
                       })
                .toStdString();
        };
        // The least room the edit is made in, found to 32 KiB: in every room tried the edit is
        // either refused, with the alert naming it, or made, undone and redone.
        long most = 2 * kMiB;    // a room it is refused in
        long least = 160 * kMiB; // one it is made in
        const std::string inLittle = underLimit(most);
        EXPECT_EQ(inLittle, refused);
        ASSERT_EQ(underLimit(least), done);
        if (inLittle.rfind("refused", 0) != 0) continue;
        while (least - most > 32 * kKiB) {
            const long room = (least + most) / 2;
            const std::string report = underLimit(room);
            const bool wasRefused = report.rfind("refused", 0) == 0;
            EXPECT_EQ(report, wasRefused ? refused : done) << "in a room of " << room << " bytes";
            if (wasRefused)
                most = room;
            else if (report == done)
                least = room;
            else
                break;
        }
    }
}

} // namespace
