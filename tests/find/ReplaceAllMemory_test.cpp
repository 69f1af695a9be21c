// Replace All whose result outgrows the memory available: pressed in a copy of this process whose
// address space may grow only a little (RLIMIT_AS), it ends with an alert naming it, the program
// alive, and the text and its undo history as they were.
#include "AddressSpaceLimit.h"
#include "FindPanelWindow.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindPanel.h"
#include "text/Installed.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

class ReplaceAllMemory : public ::testing::Test, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
        // Large blocks are mapped and given back to the system, never kept in the heap: the room a
        // child is given is then all the room it has, whatever the test made before.
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
};

TEST_F(ReplaceAllMemory, AResultTooLargeForTheMemoryEndsWithAnAlert) {
    QString original;
    for (int i = 0; i < 20'000; ++i)
        original += QStringLiteral("one two three four\n");
    const struct {
        const char* what;
        bool regEx;
        bool inSelection;
    } cases[] = {{"literal", false, false}, {"PCRE", true, false}, {"PCRE in the selection", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->setString(original);
        window->CheckUndo();
        view->setSelectedRange(0, 0);
        QTest::keyClicks(view, QStringLiteral("x")); // one step to find again
        const QString before = view->copyOfWholeText();
        if (c.inSelection) view->selectAll();
        panel->findTextArea->setString(QStringLiteral("o"));
        panel->replaceTextArea->setString(QString(400, QLatin1Char('o')));
        panel->CheckRegEx->setChecked(c.regEx);
        panel->CheckInSelection->setChecked(c.inSelection);
        const QByteArray report = tovtest::runUnderAddressSpaceLimit(64L << 20, [&]() -> QByteArray {
            QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton);
            const TextModel* model = view->model();
            // The text is compared piece by piece: no copy of it is made where memory is short.
            qsizetype at = 0;
            const bool same = model->length() == before.size() && model->forEachPiece([&](QStringView piece) {
                const bool equal = piece == QStringView(before).mid(at, piece.size());
                at += piece.size();
                return equal;
            });
            return same && model->canUndo() && model->undoReach() == 1 && !model->canRedo() ? "as it was"
                                                                                            : "changed";
        });
        EXPECT_EQ(report,
                  QByteArray("as it was\n\xE2\x80\x9CReplace All\xE2\x80\x9D could not be completed: its "
                             "result is too large for the memory available."));
    }
}

} // namespace
