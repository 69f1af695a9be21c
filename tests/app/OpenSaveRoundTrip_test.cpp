// Every supported encoding through the whole program: a file given on the command line is
// detected (mark, attribute, chosen encoding or the real guess scripts), shown with its text and
// encoding label, and File > Save in the same encoding, line breaks kept, writes the same bytes;
// files confirmed in the open panel open with the encoding chosen there.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/WindowMenu.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/ui/OpenPanel.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/forPlefs.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Other::AlertButton;
using E = EncodingID;

struct Case {
    const char* name;
    QByteArray bytes;
    const char* attribute; // the text-encoding attribute, or null
    EncodingID chosen;     // the encoding preference for opening
    QString text;          // what the window shows
    QString label;
    EncodingID saveAs;                          // the encoding the save writes
    AlertButton sjisAnswer = AlertButton::None; // the Shift JIS question is asked and answered so
};

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

} // namespace

TEST(OpenSaveRoundTrip, EveryEncodingOpensWithItsLabelAndSavesTheSameBytes) {
    // The text as read: no line-break change, no composition.
    forPlefs::pOpenReplaceAllWithLF = false;
    forPlefs::pOpenConposite = false;
    forPlefs::pSaveLineBreaksID = qint64(LineBreakID::Keep);
    forPlefs::pSaveLineBreaksCP932CRLF = false;
    forPlefs::pSaveLineBreaksMacJPCR = false;
    forPlefs::pSaveAttachEA = false;

    const QString mixed = QStringLiteral(u"日本語 text\r\nline\rlast 😀\n");
    const QString ascii = QStringLiteral("plain\r\nascii\rtext\n");
    // CP932: あ, NEC row 13 (①), IBM extension (ⅰ), user-defined area, half-width katakana.
    const QByteArray cp932 = "\x82\xA0\x87\x40\xFA\x40\xF0\x40\xB1\r\nx\ry\n";
    const QString cp932Text = QStringLiteral(u"あ①ⅰ\uE000ｱ\r\nx\ry\n");
    const QByteArray sjis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\r\n";
    const QString sjisText = QStringLiteral(u"日本語のテキスト\r\n");
    // MacJapanese: ¥ (5C), backslash (80), no-break space (A0), ©, ™, … (FD-FF), a circled
    // ideograph of two code points (8791), a user-defined code (F040) and あ.
    const QByteArray macjp = "\x5C\x80\xA0\xFD\xFE\xFF\x87\x91\xF0\x40\x82\xA0\r";
    const QString macjpText = QStringLiteral(u"¥\\\u00A0©™…\uF87F大\u20DD\uE000あ\r");

    // clang-format off
    const Case cases[] = {
        {"utf8.txt", mixed.toUtf8(), nullptr, E::Auto, mixed, "File: Guess | UTF-8", E::UTF8},
        {"utf8bom.txt", "\xEF\xBB\xBF" + mixed.toUtf8(), nullptr, E::Auto, u'\uFEFF' + mixed, "File: BOM | UTF-8", E::UTF8},
        {"utf16bom.txt", "\xFF\xFE" + utf16(mixed, false), nullptr, E::Auto, mixed, "File: BOM | UTF-16", E::UTF16},
        {"utf16le.txt", utf16(mixed, false), nullptr, E::Auto, mixed, "File: Guess | UTF-16LE", E::UTF16LE},
        {"utf16be.txt", utf16(mixed, true), nullptr, E::Auto, mixed, "File: Guess | UTF-16BE", E::UTF16BE},
        {"chosen-be.txt", utf16(mixed, true), nullptr, E::UTF16BE, mixed, "File: Specified | UTF-16BE", E::UTF16BE},
        {"ascii.txt", ascii.toLatin1(), nullptr, E::Auto, ascii, "File: Guess | ASCII", E::ASCII},
        {"cp932.txt", cp932, nullptr, E::Auto, cp932Text, "File: Guess | CP932", E::CP932},
        {"cp932-attr.txt", cp932, "cp932;1056", E::Auto, cp932Text, "File: EA | CP932", E::CP932},
        {"sjis-cp932.txt", sjis, nullptr, E::Auto, sjisText, "File: Guess | CP932", E::CP932, AlertButton::Action},
        {"sjis-mac.txt", sjis, nullptr, E::Auto, sjisText, "File: Guess | MacJapanese", E::MacJapanese, AlertButton::Cancel},
        {"macjp.txt", macjp, nullptr, E::Auto, macjpText, "File: Guess | MacJapanese", E::MacJapanese},
        {"macjp-attr.txt", macjp, "x-mac-japanese;1", E::Auto, macjpText, "File: EA | MacJapanese", E::MacJapanese},
    };
    // clang-format on
    App::startUp({});
    // Several texts hold characters the checkup warns of; its alert, 100 ms after each opening, is
    // tested with the checkup and would only mix with the encoding questions counted here.
    Checkup::ALL.clear();
    const QString dir = tovtest::freshFolder(QStringLiteral("roundtrip"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(tovtest::writeFile(file, c.bytes));
        if (c.attribute && XAttr::set(file, "user.com.apple.TextEncoding", c.attribute) != 0)
            GTEST_SKIP() << "the test file system keeps no user attributes";
        forPlefs::pOpenEncodingID = EncodingSetting::storedEncoding(c.chosen);
        tovtest::RecordingAlertSink sink(c.sjisAnswer);
        App::Event_OpenDocument({file});

        ASSERT_EQ(sink.alerts.size(), c.sjisAnswer == AlertButton::None ? 0 : 1) << sink.alerts.value(0).message.toStdString();
        ASSERT_TRUE(App::w);
        Window1* window = App::w.data();
        EXPECT_EQ(window->documentFile(), file);
        EXPECT_EQ(window->myTextView->copyOfWholeText(), c.text);
        EXPECT_EQ(window->EncodingInfoLabel->text(), c.label);
        EXPECT_FALSE(window->isDocumentChanged());

        forPlefs::pSaveEncodingID = EncodingSetting::storedEncoding(c.saveAs);
        window->handleMenuCommand(QStringLiteral("FileSave"));
        EXPECT_EQ(sink.alerts.size(), c.sjisAnswer == AlertButton::None ? 0 : 1); // no loss alert
        EXPECT_EQ(tovtest::readFile(file).toHex(' '), c.bytes.toHex(' '));
    }
}

TEST(OpenSaveRoundTrip, OpenPanelOpensEachChosenFileWithTheChosenEncoding) {
    forPlefs::pOpenEncodingID = 0;
    App::startUp({});
    const QString dir = tovtest::freshFolder(QStringLiteral("panel"));
    const QByteArray sjis = "\x83\x65\x83\x4C\x83\x58\x83\x67\n"; // テキスト, also MacJapanese
    ASSERT_TRUE(tovtest::writeFile(dir + QStringLiteral("/a.txt"), sjis));
    ASSERT_TRUE(tovtest::writeFile(dir + QStringLiteral("/b.txt"), "\xEF\xBB\xBFmark\n"));
    tovtest::RecordingAlertSink sink;

    App::FileOpenBegin(QString());
    ASSERT_TRUE(App::myOpenPanel);
    App::myOpenPanel->setDirectory(dir);
    OpenPanel::popup1->setCurrentIndex(8);
    Q_EMIT OpenPanel::popup1->activated(8); // CP932: no question, even for Shift JIS bytes
    App::myOpenPanel->selectFile(QStringLiteral("\"a.txt\" \"b.txt\""));
    App::myOpenPanel->accept();
    QCoreApplication::processEvents(); // the openings run once the dialog's handler returned

    EXPECT_TRUE(sink.alerts.isEmpty());
    QStringList shown;
    for (WindowMenuItem* entry : WindowMenu::entries()) {
        Window1* window = entry->mWindow;
        if (window && !window->documentFile().isEmpty())
            shown << window->displayTitle() + u' ' + window->EncodingInfoLabel->text() + u' ' +
                         window->myTextView->copyOfWholeText().trimmed();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a.txt File: Specified | CP932 テキスト"),
                                  QStringLiteral(u"b.txt File: BOM | UTF-8 \uFEFFmark")}));
}

TEST(OpenSaveRoundTrip, TextTypedAtTheStartOfAMarkedUtf8FileIsSavedAfterTheMark) {
    forPlefs::pOpenEncodingID = 0;
    forPlefs::pOpenReplaceAllWithLF = false;
    forPlefs::pSaveLineBreaksID = qint64(LineBreakID::Keep);
    forPlefs::pSaveAttachEA = false;
    forPlefs::pSaveEncodingID = EncodingSetting::storedEncoding(E::UTF8);
    App::startUp({});
    const QString file = tovtest::freshFolder(QStringLiteral("mark")) + QStringLiteral("/m.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "\xEF\xBB\xBFmark\n"));
    tovtest::RecordingAlertSink sink;
    App::Event_OpenDocument({file});
    ASSERT_TRUE(App::w);
    Window1* window = App::w.data();
    ASSERT_EQ(window->documentFile(), file);
    // Typed right after opening, and again after Ctrl+Home.
    QTest::keyClicks(window->myTextView, QStringLiteral("Z"));
    QTest::keyClick(window->myTextView, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(window->myTextView, QStringLiteral("Y"));
    window->handleMenuCommand(QStringLiteral("FileSave"));
    EXPECT_TRUE(sink.alerts.isEmpty());
    EXPECT_EQ(tovtest::readFile(file).toHex(' '), QByteArray("\xEF\xBB\xBFYZmark\n").toHex(' '));
}
