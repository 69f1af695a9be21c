// The change-log window: a page shipped in Resources that links to the change log on the web, the
// address carrying a fresh UUID at each opening; one instance at a time.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

class ChangeLogWindow : public QWidget {
    Q_OBJECT
public:
    // Help > Change Log: brings the open window to the front, else makes one.
    static ChangeLogWindow* showChangeLog();
    // The open window, or null.
    static ChangeLogWindow* instance();

    // The text form of a new random UUID (8-4-4-4-12 hexadecimal digits); new at every call.
    static QString GetUUID();
    // The page address with the query made at this window's opening.
    QString address() const { return address_; }

    QTextBrowser* HTMLViewer1 = nullptr;

private:
    ChangeLogWindow();
    void Event_Open();

    QString address_;
};
