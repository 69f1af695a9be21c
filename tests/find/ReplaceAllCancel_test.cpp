// Replace All as long work on a large text: its Cancel, pressed while it searches, leaves the text
// and the undo history as they were.
#include "LinksStandIn.h"
#include "LongWorkTestSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    bool regEx;
};

TEST(ReplaceAllCancel, CancelLeavesTextAndUndoAsTheyWere) {
    LongWorkHost host;
    LongWork::setShowAfterMs(0);
    LongWork::setPumpIntervalMs(0);
    tovtest::LinksStandIn links;
    links.beeper = [] {};
    FindPanelLinks::install();
    Window1* window = App::createNewWindow();
    QuimbrelTextView* view = window->myTextView;
    App::services().showFindPanel();
    QPointer<FindPanel> panel = FindPanel::existing();
    QString original;
    for (int i = 0; i < 100'000; ++i) original += QStringLiteral("one two\n");

    for (const Case& c : {Case{"literal", false}, Case{"PCRE", true}}) {
        SCOPED_TRACE(c.what);
        view->setString(original);
        window->CheckUndo();
        panel->findTextArea->setString(QStringLiteral("two"));
        panel->replaceTextArea->setString(QStringLiteral("2"));
        panel->CheckRegEx->setChecked(c.regEx);
        QString named;
        tovtest::cancelAtFirstWindow(host, named);
        QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton);
        host.setPumpHook({});
        EXPECT_EQ(named, QStringLiteral("Replacing all “two”…"));
        EXPECT_EQ(view->string(), original);
        EXPECT_FALSE(view->model()->canUndo());
        EXPECT_FALSE(view->model()->isModified());

        QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton); // not cancelled: it replaces
        EXPECT_EQ(view->string(), QString(original).replace(QStringLiteral("two"), QStringLiteral("2")));
        view->undo();
        EXPECT_EQ(view->string(), original);
    }
    delete panel.data();
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);
}

} // namespace
