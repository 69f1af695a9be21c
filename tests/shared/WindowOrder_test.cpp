// The front-to-back order of the registered windows and the document-kind window questions.
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using WindowOrder::Kind;

TEST(WindowOrder, CountsAndFrontmostFollowShowActivationAndKinds) {
    auto docA = std::make_unique<QWidget>();
    auto docB = std::make_unique<QWidget>();
    QWidget panel(nullptr, Qt::Tool);
    QWidget sheet;
    WindowOrder::registerWindow(docA.get(), Kind::Document);
    WindowOrder::registerWindow(docB.get(), Kind::Document);
    WindowOrder::registerWindow(&panel, Kind::Floating);
    WindowOrder::registerWindow(&sheet, Kind::Sheet);

    // Nothing visible yet.
    EXPECT_EQ(forWindow::documentWindowCount(), 0);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), nullptr);

    docA->show();
    EXPECT_EQ(forWindow::documentWindowCount(), 1);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), docA.get());

    docB->show();
    QApplication::processEvents();
    EXPECT_EQ(forWindow::documentWindowCount(), 2);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), docB.get());

    // Panels and sheets in front are passed over and never counted.
    panel.show();
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(WindowOrder::frontToBack().value(0), &sheet);
    EXPECT_EQ(forWindow::documentWindowCount(), 2);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), docB.get());

    // Activating a window brings it to the front.
    docA->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), docA.get());
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), docA.get());
    EXPECT_EQ(WindowOrder::frontToBack(), (QList<QWidget*>{docA.get(), &sheet, &panel, docB.get()}));

    // A hidden document window is neither counted nor returned; a destroyed one drops out.
    docA->hide();
    EXPECT_EQ(forWindow::documentWindowCount(), 1);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), docB.get());
    docB.reset();
    EXPECT_EQ(forWindow::documentWindowCount(), 0);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), nullptr);
    EXPECT_EQ(WindowOrder::frontToBack(), (QList<QWidget*>{docA.get(), &sheet, &panel}));
    // Hidden windows of a kind are still there for whoever has to close them all.
    panel.hide();
    EXPECT_EQ(WindowOrder::windowsOfKind(Kind::Floating), (QList<QWidget*>{&panel}));
    EXPECT_TRUE(WindowOrder::visibleWindows(Kind::Floating).isEmpty());
    EXPECT_EQ(WindowOrder::windowsOfKind(Kind::Document), (QList<QWidget*>{docA.get()}));
    panel.show();

    // Registering again changes the kind: a window of the document kind that is not a document
    // window (the preferences window) counts too.
    WindowOrder::registerWindow(&panel, Kind::Document);
    EXPECT_EQ(forWindow::documentWindowCount(), 1);
    EXPECT_EQ(forWindow::frontmostDocumentWindow(), &panel);
    WindowOrder::unregisterWindow(&panel);
    EXPECT_EQ(forWindow::documentWindowCount(), 0);
    panel.hide();
    panel.show();
    EXPECT_EQ(WindowOrder::frontToBack(), (QList<QWidget*>{docA.get(), &sheet}));
}
