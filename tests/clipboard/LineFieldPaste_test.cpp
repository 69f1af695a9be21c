// A line field pastes as the document does, by Ctrl+V and by the Edit menu's Paste: another
// program's text as the program reads it (here the tests' stand-in for the X server), the memory
// alert naming Paste when it would not fit, and the alert when it did not arrive; the field keeps
// what it had then. A text the field cannot hold whole (its length, 32,767 units unless set) is
// not cut: nothing is pasted, and an alert says why. A drop of the program's own text (from the
// document, another field) is a copy, taken as one line where it was dropped, and one the field
// cannot hold is refused with an alert that speaks of the drop.
#include "MemoryAvailable.h"
#include "TestSupport.h"

#include "app/ui/ResponderItems.h"
#include "clipboard/PastedText.h"
#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/DropGuard.h"
#include "clipboard/ui/LineFieldPaste.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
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
                return ClipboardText::Answer{c.kind, c.bytes, XTextForm::Form::Utf8};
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
            return ClipboardText::Answer{ClipboardText::Answer::Kind::Bytes, c.bytes, XTextForm::Form::Utf8};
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

namespace {

// `units` units of text in lines of words, each line ending in `lineBreak`.
QString linesOf(qsizetype units, const QString& lineBreak = QStringLiteral("\n")) {
    const QString line = QStringLiteral("a line of words") + lineBreak;
    QString text;
    while (text.size() < units)
        text += line;
    text.truncate(units);
    return text;
}

} // namespace

// A paste the field cannot hold whole, from another program and from the program's own copy (a
// document's), by Ctrl+V and by the Edit menu: nothing goes in and the alert says why; what fits
// (to the last unit, a CR LF counted as the one space it becomes, over a selection it replaces)
// goes in whole.
TEST(LineFieldPaste, RefusesATextTheFieldCannotHoldWhole) {
    LineFieldPaste::install(tovtest::installedAlerts(), &SelectionOffer::ownOfferText);
    const QString large = linesOf(40000);
    const QString exact = linesOf(32766);
    // 1,928 lines of 17 units, 32,776 in all, but 30,848 as one line.
    const QString crlf = linesOf(17 * 1928, QStringLiteral("\r\n"));
    const struct Case {
        const char* what;
        bool own;       // the program's own copy, else another program's text
        QString before; // all of it selected when `selected`
        bool selected;
        int maxLength; // 0: the field's own
        QString text;
        QString after;
        const char* alert;
        const char* explanation;
    } cases[] = {
        {"another program's text past the field's length", false, QStringLiteral("k"), false, 0, large,
         QStringLiteral("k"), "too long for this field, so nothing was pasted",
         "holds at most 32,767 characters; with the text it would hold 40,001"},
        {"the program's own copy past the field's length", true, QStringLiteral("k"), false, 0, large,
         QStringLiteral("k"), "too long for this field, so nothing was pasted",
         "holds at most 32,767 characters; with the text it would hold 40,001"},
        {"a text that fills the field", false, QStringLiteral("k"), false, 0, exact,
         QStringLiteral("k") + PastedText::asOneLine(exact), nullptr, nullptr},
        {"lines whose CR LF make them fit as one line", false, QStringLiteral("k"), false, 0, crlf, QString(),
         nullptr, nullptr},
        {"a text over the selection it replaces", false, QStringLiteral("12345"), true, 5,
         QStringLiteral("abcde"), QStringLiteral("abcde"), nullptr, nullptr},
        {"a text past a short field's length", true, QStringLiteral("k"), false, 5, QStringLiteral("abcde"),
         QStringLiteral("k"), "too long for this field, so nothing was pasted",
         "holds at most 5 characters; with the text it would hold 6"},
    };
    for (const bool byMenu : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (byMenu ? ", by the menu" : ", by Ctrl+V");
            tovtest::RecordingAlertSink alerts;
            std::optional<QuimbrelTextView> document;
            if (c.own) {
                document.emplace(tovtest::installedAlerts());
                document->setString(c.text);
                document->selectAll();
                document->editing().copy();
            } else {
                QApplication::clipboard()->setMimeData(new QMimeData);
                ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode) {
                    return ClipboardText::Answer{ClipboardText::Answer::Kind::Bytes, c.text.toUtf8(),
                                                 XTextForm::Form::Utf8};
                });
            }
            QLineEdit field(c.before);
            if (c.maxLength > 0) field.setMaxLength(c.maxLength);
            if (c.selected) field.selectAll();
            field.show();
            field.activateWindow();
            field.setFocus();
            ASSERT_TRUE(tovtest::waitUntil([&] { return QApplication::focusWidget() == &field; },
                                           tovtest::kPatientMs));
            if (byMenu)
                EXPECT_TRUE(ResponderItems::edit(QStringLiteral("EditPaste"))) << what;
            else
                QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
            ClipboardText::setX11AnswerForTesting(nullptr);
            const QString after = c.after.isEmpty() ? c.before + PastedText::asOneLine(c.text) : c.after;
            EXPECT_EQ(field.text().size(), after.size()) << what;
            EXPECT_TRUE(field.text() == after) << what;
            tovtest::expectOneAlertOrNone(alerts, c.alert, what);
            if (c.explanation && !alerts.alerts.isEmpty()) {
                EXPECT_TRUE(alerts.alerts[0].explanation.contains(QString::fromUtf8(c.explanation)))
                    << what << ": " << alerts.alerts[0].explanation.toStdString();
            }
        }
    }
}

// A drop of the program's own text on a line field (from the document, another field: here the
// window system's events as the drop guard meets them): offered as a copy while it moves over the
// field, taken as one line where it was dropped; one the field cannot hold whole is refused, the
// field keeps its text, and an alert speaks of the drop once the drop's handler has returned.
TEST(LineFieldPaste, TakesTheProgramsOwnDropAsACopyItCanHold) {
    DropGuard::install(tovtest::installedAlerts());
    const struct Case {
        const char* what;
        QString text;
        QString after;
        const char* alert;
    } cases[] = {
        {"two lines", QStringLiteral("one\ntwo"), QStringLiteral("one twok"), nullptr},
        {"a text past the field's length", linesOf(40000), QStringLiteral("k"),
         "too long for this field, so nothing was dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tovtest::RecordingAlertSink alerts;
        QLineEdit field(QStringLiteral("k"));
        field.resize(300, 30);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field, tovtest::kPatientMs));
        QMimeData data;
        data.setText(c.text);
        const QPoint at(1, field.height() / 2);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &drop);
        const bool takes = c.alert == nullptr;
        EXPECT_EQ(drop.isAccepted(), takes);
        EXPECT_EQ(drop.dropAction(), takes ? Qt::CopyAction : Qt::IgnoreAction);
        EXPECT_TRUE(field.text() == c.after) << field.text().size() << " units";
        // Said from the event loop, once the drop's handler has returned.
        EXPECT_TRUE(alerts.alerts.isEmpty());
        if (c.alert) {
            EXPECT_TRUE(tovtest::waitUntil([&] { return !alerts.alerts.isEmpty(); }, tovtest::kPatientMs));
        }
        QCoreApplication::processEvents();
        tovtest::expectOneAlertOrNone(alerts, c.alert, c.what);
    }
}
