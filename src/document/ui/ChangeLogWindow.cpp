// The change-log window.
#include "document/ui/ChangeLogWindow.h"

#include "document/ui/DocumentWindowLocalized.h"
#include "shared/LocalizedMenu.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"
#include "text/UnicodeNormalization.h"

#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The change log's page on the maker's web site; the query is a fresh UUID alone.
constexpr char kChangeLogPage[] =
    "https://quimbrel.example/app-page/assets/change-log/tovarel-change-log.html";

QPointer<ChangeLogWindow> g_instance;

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

ChangeLogWindow* ChangeLogWindow::instance() {
    return g_instance.data();
}

ChangeLogWindow* ChangeLogWindow::showChangeLog() {
    if (!g_instance) {
        g_instance = new ChangeLogWindow;
        g_instance->Event_Open();
    }
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
    return g_instance.data();
}

QString ChangeLogWindow::GetUUID() {
    return UnicodeNormalization::GetUUID();
}

ChangeLogWindow::ChangeLogWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("ChangeLogWindow"));
    setAttribute(Qt::WA_DeleteOnClose); // closing closes for real; the next opening loads again
    setWindowTitle(LocalizedMenu::kChange_Log());
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    HTMLViewer1 = new QTextBrowser(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setOpenExternalLinks(true); // the link opens in the user's browser
    HTMLViewer1->setContextMenuPolicy(Qt::NoContextMenu);
    HTMLViewer1->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HTMLViewer1);
    WindowOrder::registerWindow(this, WindowOrder::Kind::Document);
}

void ChangeLogWindow::Event_Open() {
    address_ = QString::fromLatin1(kChangeLogPage) + u'?' + GetUUID();
    QString html = QString::fromUtf8(
        Other::readDataFile(Bundle::resourcePath(QStringLiteral("ChangeLog.html"))).value_or(QByteArray()));
    if (html.isEmpty()) html = QStringLiteral("<p>{{intro}}</p><p><a href=\"{{address}}\">{{link}}</a></p>");
    html.replace(QStringLiteral("{{title}}"), escaped(LocalizedMenu::kChange_Log()));
    html.replace(QStringLiteral("{{intro}}"), escaped(DocumentWindowLocalized::kChangeLogIntro()));
    html.replace(QStringLiteral("{{link}}"), escaped(DocumentWindowLocalized::kChangeLogLink()));
    html.replace(QStringLiteral("{{address}}"), escaped(address_));
    HTMLViewer1->setHtml(html);
    // Placed before it shows, so it appears in its place; the placement holds its content size
    // once the window system has put its frame around it.
    WindowEx::SetCornerTopLeft(this, 18);
}
