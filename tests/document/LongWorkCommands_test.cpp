// Whole-document commands as long work: a set chosen from the switch bar shows the progress window
// and its Cancel leaves the text and the undo history as they were.
#include "DocumentWindowTestSupport.h"
#include "LongWorkTestSupport.h"
#include "TestSupport.h"

#include "document/ui/DocumentLinks.h"
#include "document/ui/SwitchBar.h"
#include "formatting/FormattingRun.h"
#include "shared/forPlefs.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using doctest::Doc;

namespace {

// A set of one PCRE row, chosen from the switch bar's menu; the window is due at the first pump.
class SetFromSwitchBar : public testing::Test {
protected:
    void SetUp() override {
        LongWork::setShowAfterMs(0);
        LongWork::setPumpIntervalMs(0);
        forPlefs::pDocumentRunSelectOnly = false;
        DocumentLinks::ReadFormattingSetNames = [] { return QStringList{QStringLiteral("Blanks")}; };
        DocumentLinks::runUserSet = [](qsizetype, const QString& text) {
            Formatting::RowClass row;
            row.kind = QStringLiteral("RegEx: PCRE");
            row.find = QStringLiteral(" ");
            row.replace = QStringLiteral("_");
            row.caseless = QStringLiteral("0");
            return Formatting::runUserSet(text, {row});
        };
        SwitchContainer::popupExec = [](QMenu* menu, const QPoint&) {
            return tovtest::actionAt(menu, {QStringLiteral("User Set"), QStringLiteral("Blanks")});
        };
    }
    void TearDown() override {
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
        DocumentLinks::ReadFormattingSetNames = {};
        DocumentLinks::runUserSet = {};
        SwitchContainer::popupExec = {};
    }
    void choose(Doc& doc) { QTest::mouseClick(doc->SwitchContainer1, Qt::LeftButton, {}, QPoint(8, 8)); }

    LongWorkHost host;
};

QString largeText() {
    QString text;
    for (int i = 0; i < 100'000; ++i) text += QStringLiteral("a b c\n");
    return text;
}

TEST_F(SetFromSwitchBar, CancelLeavesTextAndUndoAsTheyWere) {
    Doc doc;
    const QString original = largeText();
    doc.load(original);
    doc.type(QStringLiteral("x")); // a step of its own before the run
    const QString before = doc.text();
    QString named;
    tovtest::cancelAtFirstWindow(host, named);
    choose(doc);
    host.setPumpHook({});
    EXPECT_EQ(named, QStringLiteral("Running “Blanks”…"));
    EXPECT_EQ(doc.text(), before);
    doc.view()->undo();
    EXPECT_EQ(doc.text(), original); // the step before the run is the one undone
    EXPECT_FALSE(doc.view()->model()->canUndo());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SetFromSwitchBar, NotCancelledTheRunIsOneUndoStep) {
    Doc doc;
    const QString original = largeText();
    doc.load(original);
    choose(doc);
    EXPECT_EQ(doc.text(), QString(original).replace(u' ', u'_'));
    doc.view()->undo();
    EXPECT_EQ(doc.text(), original);
    EXPECT_FALSE(doc.view()->model()->canUndo());
}

} // namespace
