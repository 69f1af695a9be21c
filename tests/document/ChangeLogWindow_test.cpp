// The change-log window: one instance, a fresh UUID in the address at each opening, its place and
// size, and the page's text reachable by Copy and Select All.
#include "document/ui/ChangeLogWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>

TEST(ChangeLogWindow, EachOpeningRequestsADistinctAddress) {
    const QRegularExpression form(
        QStringLiteral("^https://[^/]+/app-page/assets/change-log/tovarel-change-log\\.html\\?"
                       "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    ChangeLogWindow* first = ChangeLogWindow::showChangeLog();
    ASSERT_NE(first, nullptr);
    const QString address = first->address();
    EXPECT_TRUE(form.match(address).hasMatch()) << address.toStdString();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Change Log"));
    EXPECT_EQ(first->size(), QSize(600, 400));
    EXPECT_EQ(first->minimumSize(), QSize(64, 64));
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect available = first->screen()->availableGeometry();
    EXPECT_EQ(first->frameGeometry().topLeft(), available.topLeft() + QPoint(18, 18));
    EXPECT_TRUE(first->HTMLViewer1->toHtml().contains(address.toHtmlEscaped()));
    EXPECT_TRUE(first->HTMLViewer1->openExternalLinks());
    EXPECT_EQ(first->HTMLViewer1->contextMenuPolicy(), Qt::NoContextMenu);

    // While it is open, the next opening only brings it to the front.
    EXPECT_EQ(ChangeLogWindow::showChangeLog(), first);
    EXPECT_EQ(first->address(), address);

    // The page's text can be selected and copied.
    first->HTMLViewer1->selectAll();
    first->HTMLViewer1->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("change log")));

    // Closing closes it for real; the next opening loads the page with a new UUID.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ChangeLogWindow::instance(), nullptr);
    ChangeLogWindow* second = ChangeLogWindow::showChangeLog();
    EXPECT_TRUE(form.match(second->address()).hasMatch());
    EXPECT_NE(second->address(), address);
    second->close();
}
