// Trimming the clipboard's text: which characters go, which stay, and when the clipboard is written.
#include "shared/ClipboardTrim.h"
#include "text/TextServices.h"

#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <string_view>

// Lets a failing comparison of two QStrings print them as quoted text instead of raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace std::string_view_literals;

namespace {
// A search that fails is written to the standard error, as in a program without alerts.
StandardErrorTextServices failures;
// Builds the string from the view's own length, so the U+0000 in the third case, kept by the "sv"
// literal, stays a character of the text instead of ending it.
QString u(std::u16string_view text) {
    return QString::fromUtf16(text.data(), text.size());
}

// Counts the clipboard's change notifications while it lives.
struct ChangeCounter {
    int count = 0;
    QMetaObject::Connection connection;
    // The lambda holds `this`, and the clipboard outlives every counter, so the destructor's
    // disconnect keeps a later change from touching a counter that is gone.
    explicit ChangeCounter(QClipboard* clipboard) {
        connection = QObject::connect(clipboard, &QClipboard::dataChanged, [this] { ++count; });
    }
    ~ChangeCounter() { QObject::disconnect(connection); }
};
} // namespace

TEST(ClipboardTrim, RemovesInvisibleCharactersAtBothEndsOnly) {
    struct Case {
        QString text, expected;
    };
    // Only the two ends are trimmed: a zero-width space, a blank line or a leading blank between
    // other characters stays, as the fourth and fifth cases show.
    const Case cases[] = {
        {u(u" \t\r\n\u200B \u200B"), ""},
        {u(u"\u00A0\u00AD\uFEFFab \ncd\u3000\n"), "ab \ncd"},
        {u(u"\u0000\u001F\u007F\u009F\u2000\u200D\u2028\u2029\u2060x\u2060\u2029\u2028\u200D\u2000\u009F\u007F"sv),
         "x"},
        {u(u"\n line one\n\n line two \n"), u(u"line one\n\n line two")},
        {u(u"a\u200Bb"), u(u"a\u200Bb")},
        {u(u"\u200E\u00A1x\u200Ey"), u(u"\u200E\u00A1x\u200Ey")}, // U+200E and U+00A1 are not in the set
        {"plain", "plain"},
    };
    tovtest::RecordingAlertSink sink;
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        clipboard->setText(c.text);
        // Checks that the clipboard holds the case's text exactly before trimming, so a later
        // failure belongs to the trim and not to the clipboard.
        ASSERT_EQ(clipboard->text(), c.text);
        // Trims the clipboard in place; `failures` is only the place a failed search's message
        // goes.
        Other::TrimClipboardText(failures);
        EXPECT_EQ(clipboard->text(), c.expected) << qPrintable(c.text);
    }
    // No case, not even an empty or all-invisible text, raises an alert.
    EXPECT_TRUE(sink.alerts.isEmpty());
}

TEST(ClipboardTrim, WritesBackEvenWhenNothingWasTrimmed) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("kept"));
    data->setHtml(QStringLiteral("<b>kept</b>"));
    clipboard->setMimeData(data);
    // Created after setMimeData, so that write is not counted: the single change expected is the
    // trim's own write-back.
    ChangeCounter changed(clipboard);
    Other::TrimClipboardText(failures);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
    EXPECT_FALSE(clipboard->mimeData()->hasHtml()); // only the plain text is written back
}

// Neither data with only HTML nor a cleared clipboard gets a write: the counters stay at zero and
// the HTML is kept.
TEST(ClipboardTrim, LeavesAClipboardWithoutTextAlone) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<i>no plain text</i>"));
    clipboard->setMimeData(data);
    ChangeCounter changed(clipboard);
    Other::TrimClipboardText(failures);
    EXPECT_EQ(changed.count, 0);
    EXPECT_TRUE(clipboard->mimeData()->hasHtml());

    clipboard->clear();
    ChangeCounter cleared(clipboard);
    Other::TrimClipboardText(failures);
    EXPECT_EQ(cleared.count, 0);
    // After clear() the clipboard may give no data at all, so the pointer is checked before
    // hasText().
    EXPECT_FALSE(clipboard->mimeData() && clipboard->mimeData()->hasText());
}
