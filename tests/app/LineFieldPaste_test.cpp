// A line field pastes as the document does, by Ctrl+V and by the Edit menu's Paste: another
// program's text as the program reads it (here the tests' stand-in for the X server), the memory
// alert naming Paste when it would not fit, and the alert when it did not arrive; the field keeps
// what it had then.
#include "MemoryAvailable.h"
#include "TestSupport.h"

#include "app/ui/ResponderItems.h"
#include "fileio/ui/ClipboardText.h"
#include "fileio/ui/LineFieldPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

TEST(LineFieldPaste, PastesAsTheDocumentDoesWithItsAlerts) {
    LineFieldPaste::install(tovtest::installedAlerts());
    using Kind = ClipboardText::Answer::Kind;
    const struct Case {
        const char* what;
        Kind kind;
        QByteArray bytes;
        qint64 available; // -1: as measured
        QString text;     // what the field holds after the paste
        const char* alert;
    } cases[] = {
        {"a text", Kind::Bytes, QStringLiteral(u"名前 name").toUtf8(), -1, QStringLiteral(u"k名前 name"),
         nullptr},
        {"a text past the memory available", Kind::Bytes, QByteArray(4000, 'x'), 1000, QStringLiteral("k"),
         "“Paste” could not be completed"},
        {"a text that did not arrive",
         Kind::DidNotArrive,
         {},
         -1,
         QStringLiteral("k"),
         "did not arrive whole"},
        {"an owner that did not answer",
         Kind::NothingCame,
         {},
         -1,
         QStringLiteral("k"),
         "did not arrive, so nothing was pasted"},
    };
    for (const bool byMenu : {false, true}) {
        for (const Case& c : cases) {
            tovtest::RecordingAlertSink alerts;
            QLineEdit field(QStringLiteral("k"));
            field.show();
            field.activateWindow();
            field.setFocus();
            ASSERT_TRUE(tovtest::waitUntil([&] { return QApplication::focusWidget() == &field; },
                                           tovtest::kPatientMs));
            QApplication::clipboard()->setMimeData(new QMimeData);
            int asked = 0;
            ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode) {
                ++asked;
                return ClipboardText::Answer{c.kind, c.bytes, false};
            });
            {
                std::optional<tovtest::Available> available;
                if (c.available >= 0) available.emplace(c.available);
                if (byMenu)
                    EXPECT_TRUE(ResponderItems::edit(QStringLiteral("EditPaste"))) << c.what;
                else
                    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
            }
            ClipboardText::setX11AnswerForTesting(nullptr);
            EXPECT_EQ(asked, 1) << c.what << (byMenu ? ", by the menu" : ", by Ctrl+V");
            EXPECT_EQ(field.text(), c.text) << c.what << (byMenu ? ", by the menu" : ", by Ctrl+V");
            tovtest::expectOneAlertOrNone(alerts, c.alert,
                                          std::string(c.what) + (byMenu ? ", by the menu" : ", by Ctrl+V"));
        }
    }
}
