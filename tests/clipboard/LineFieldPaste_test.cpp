// A line field pastes as the document does, by Ctrl+V and by the Edit menu's Paste: another
// program's text as the program reads it (here the tests' stand-in for the X server), the memory
// alert naming Paste when it would not fit, and the alert when it did not arrive; the field keeps
// what it had then.
#include "MemoryAvailable.h"
#include "TestSupport.h"

#include "app/ui/ResponderItems.h"
#include "clipboard/PastedText.h"
#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/LineFieldPaste.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

TEST(LineFieldPaste, PastesAsTheDocumentDoesWithItsAlerts) {
    LineFieldPaste::install(tovtest::installedAlerts(), &SelectionOffer::ownOfferText);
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
                return ClipboardText::Answer{c.kind, c.bytes, PastedText::Form::Utf8};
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

// A line field holds one line: each line break of a pasted text becomes a space, as in the
// desktop's line fields. The same bytes decode to the same text in a line field as in a document,
// bytes that are not UTF-8 included (each fault one U+FFFD wherever it lands).
TEST(LineFieldPaste, TakesOneLineDecodedAsTheDocumentDecodesIt) {
    LineFieldPaste::install(tovtest::installedAlerts(), &SelectionOffer::ownOfferText);
    const struct Case {
        const char* what;
        QByteArray bytes;
        QString field;    // what the field holds after the paste
        QString document; // what a document holds after the same paste
    } cases[] = {
        {"line breaks of every kind", QStringLiteral(u"a\r\nb\nc\rd\u2028e\u2029f\u0085g\n").toUtf8(),
         QStringLiteral("a b c d e f g "), QStringLiteral(u"a\r\nb\nc\rd\u2028e\u2029f\u0085g\n")},
        {"bytes that are not UTF-8",
         QByteArray("a\xff\xfe b\xc0\x80 c\xed\xa0\x80 d\xf4\x90\x80\x80 e\xe3\x81"),
         QStringLiteral(u"a\uFFFD\uFFFD b\uFFFD\uFFFD c\uFFFD\uFFFD\uFFFD d\uFFFD\uFFFD\uFFFD\uFFFD e\uFFFD"),
         QString()},
    };
    auto focused = [](QWidget& widget) {
        widget.show();
        widget.activateWindow();
        widget.setFocus();
        return tovtest::waitUntil([&] { return QApplication::focusWidget() == &widget; },
                                  tovtest::kPatientMs);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tovtest::RecordingAlertSink alerts;
        QApplication::clipboard()->setMimeData(new QMimeData);
        ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode) {
            return ClipboardText::Answer{ClipboardText::Answer::Kind::Bytes, c.bytes, PastedText::Form::Utf8};
        });
        QLineEdit field;
        ASSERT_TRUE(focused(field));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), c.field);

        QuimbrelTextView view(tovtest::installedAlerts());
        ASSERT_TRUE(focused(view));
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        const QString document = c.document.isEmpty() ? c.field : c.document;
        EXPECT_EQ(view.model()->text(), document);
        EXPECT_EQ(view.model()->text().count(QChar::ReplacementCharacter),
                  field.text().count(QChar::ReplacementCharacter));
        ClipboardText::setX11AnswerForTesting(nullptr);
        EXPECT_TRUE(alerts.alerts.isEmpty());
    }
}
