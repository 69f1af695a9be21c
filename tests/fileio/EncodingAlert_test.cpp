// The encoding alerts: their texts in both languages, their buttons and the Shift JIS answers.
#include "fileio/EncodingAlert.h"

#include "shared/EncodingTables.h"
#include "shared/Localization.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Other::AlertButton;
using Other::AlertIcon;

// The alert texts below name only the last part of this path, "メモ.txt"; the folder "/somewhere"
// never appears in them.
const QString kFile = QStringLiteral("/somewhere/メモ.txt");

// Each button maps to one answer: Action gives "CP932", Cancel gives "MacJapanese", and Alternate
// or None gives a null QString. The Cancel button carries the MacJapanese caption, and the
// Alternate button carries the word Cancel.
TEST(EncodingAlert, ShiftJisQuestionAnswers) {
    const struct {
        AlertButton pressed;
        QString answer;
    } cases[] = {
        {AlertButton::Action, QStringLiteral("CP932")},
        {AlertButton::Cancel, QStringLiteral("MacJapanese")},
        {AlertButton::Alternate, QString()},
        {AlertButton::None, QString()},
    };
    for (const auto& c : cases) {
        // The sink is built with the button it reports as pressed, and it is rebuilt on each pass,
        // so its record of alerts starts empty for every case.
        tovtest::RecordingAlertSink sink(c.pressed);
        EXPECT_EQ(EncodingAlert::ShowAlertEncodingSJIS(tovtest::installedAlerts(), kFile), c.answer);
        // Exactly one alert is raised per call, including the two cases whose answer is null.
        ASSERT_EQ(sink.alerts.size(), 1);
    }
}

// The question's message, explanation and two encoding captions stay Japanese whatever the
// interface language is; only the Alternate caption ("Cancel" or "キャンセル") follows the language.
TEST(EncodingAlert, ShiftJisQuestionIsJapaneseOnEveryInterface) {
    for (const char* lang : {"en", "ja"}) {
        // The interface language is global state that outlives this test, so each later test sets
        // it again before every case.
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        tovtest::RecordingAlertSink sink;
        EncodingAlert::ShowAlertEncodingSJIS(tovtest::installedAlerts(), kFile);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& r = sink.alerts.first();
        EXPECT_EQ(r.icon, AlertIcon::Caution);
        EXPECT_EQ(r.actionCaption, QStringLiteral("CP932"));
        EXPECT_TRUE(r.showCancel);
        EXPECT_EQ(r.cancelCaption, QStringLiteral("MacJapanese"));
        EXPECT_TRUE(r.showAlternate);
        EXPECT_EQ(r.alternateCaption, QString::fromUtf8(lang[0] == 'j' ? "キャンセル" : "Cancel"));
        // A null parent means the question is raised without an owning window.
        EXPECT_EQ(r.parent, nullptr);
        EXPECT_EQ(r.message, QStringLiteral("エンコーディングを Shift JIS と推測しました。"
                                            "CP932 と MacJapanese のいずれかを選択してください。"));
        // The explanation starts with the file's base name after "ファイル名：", and every line ends
        // with a newline, including the last one.
        EXPECT_EQ(r.explanation,
                  QStringLiteral("ファイル名：メモ.txt\n"
                                 "・Shift JIS 外字がない場合、どちらを選んでも同じです。\n"
                                 "・Shift JIS 外字がある場合、選択を誤ると外字が文字化けします。\n"));
    }
}

// This alert shows a single localized close button; neither Cancel nor Alternate is shown.
TEST(EncodingAlert, NotSupportedTexts) {
    const struct {
        const char* lang;
        QString close, message, explanation;
    } cases[] = {
        {"en", QStringLiteral("Close"),
         QStringLiteral("Text encoding of document “メモ.txt” is unknown or is not supported."),
         QStringLiteral("Specify text encoding and open this. Or open this in another plain text editor.")},
        {"ja", QStringLiteral("閉じる"),
         QStringLiteral("書類 “メモ.txt” のファイルエンコーディングが不明、または非対応です。"),
         QStringLiteral("ファイルエンコーディングを指定して開いてください。\nまたは他のプレーンテキストエディ"
                        "タで開いてください。")},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        tovtest::RecordingAlertSink sink;
        EncodingAlert::ShowAlertNotSupported(tovtest::installedAlerts(), kFile);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& r = sink.alerts.first();
        EXPECT_EQ(r.icon, AlertIcon::Caution);
        EXPECT_EQ(r.actionCaption, c.close) << c.lang;
        EXPECT_FALSE(r.showCancel);
        EXPECT_FALSE(r.showAlternate);
        EXPECT_EQ(r.parent, nullptr);
        EXPECT_EQ(r.message, c.message) << c.lang;
        EXPECT_EQ(r.explanation, c.explanation) << c.lang;
    }
}

// The message names the encoding that was tried. The explanation depends on that encoding: UTF-8,
// UTF-16LE and UTF-16BE get "not valid Unicode", while CP932 and MacJapanese get "not able to be
// converted".
TEST(EncodingAlert, NonUtf8Texts) {
    const QString notUnicodeEn = QStringLiteral("The document is not valid Unicode.");
    const QString notConvertibleEn =
        QStringLiteral("The document is not able to be converted into valid Unicode.");
    const QString notUnicodeJa = QStringLiteral("正当な Unicode 文字列ではありません。");
    const QString notConvertibleJa = QStringLiteral("正当な Unicode 文字列に変換できません。");
    const struct {
        const char* lang;
        EncodingID id;
        QString message, explanation;
    } cases[] = {
        {"en", EncodingID::UTF8, QStringLiteral("The document “メモ.txt” is not text encoding UTF-8."),
         notUnicodeEn},
        {"en", EncodingID::UTF16LE, QStringLiteral("The document “メモ.txt” is not text encoding UTF-16LE."),
         notUnicodeEn},
        {"en", EncodingID::UTF16BE, QStringLiteral("The document “メモ.txt” is not text encoding UTF-16BE."),
         notUnicodeEn},
        {"en", EncodingID::CP932, QStringLiteral("The document “メモ.txt” is not text encoding CP932."),
         notConvertibleEn},
        {"en", EncodingID::MacJapanese,
         QStringLiteral("The document “メモ.txt” is not text encoding MacJapanese."), notConvertibleEn},
        {"ja", EncodingID::UTF8,
         QStringLiteral("書類 “メモ.txt” のエンコーディング は UTF-8 ではありません。"), notUnicodeJa},
        {"ja", EncodingID::CP932,
         QStringLiteral("書類 “メモ.txt” のエンコーディング は CP932 ではありません。"), notConvertibleJa},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        tovtest::RecordingAlertSink sink;
        EncodingAlert::ShowAlertNonUTF8(tovtest::installedAlerts(), kFile, c.id);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& r = sink.alerts.first();
        EXPECT_EQ(r.icon, AlertIcon::Caution);
        // The button caption is "OK" in both languages.
        EXPECT_EQ(r.actionCaption, QStringLiteral("OK"));
        EXPECT_FALSE(r.showCancel);
        EXPECT_FALSE(r.showAlternate);
        EXPECT_EQ(r.message, c.message) << c.lang << c.id;
        EXPECT_EQ(r.explanation, c.explanation) << c.lang << c.id;
    }
}

// This alert takes an encoding name instead of a file, and it passes the parent through unchanged,
// whether that parent is a window or null.
TEST(EncodingAlert, MozibakeTextsAndParent) {
    // A plain QObject is enough here, because its address is only compared with the request's
    // parent.
    QObject window;
    const struct {
        const char* lang;
        QObject* parent;
        QString message, explanation;
    } cases[] = {
        {"en", &window, QStringLiteral("It will be garbled when saved in MacJapanese."),
         QStringLiteral("Please choose another encoding.")},
        {"en", nullptr, QStringLiteral("It will be garbled when saved in MacJapanese."),
         QStringLiteral("Please choose another encoding.")},
        {"ja", &window, QStringLiteral("MacJapanese で保存すると文字化けします。"),
         QStringLiteral("別のエンコーディングを選んでください。")},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        tovtest::RecordingAlertSink sink;
        EncodingAlert::showAlertMozibake(tovtest::installedAlerts(), QStringLiteral("MacJapanese"), c.parent);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& r = sink.alerts.first();
        EXPECT_EQ(r.icon, AlertIcon::Caution);
        EXPECT_EQ(r.actionCaption, QStringLiteral("OK"));
        EXPECT_EQ(r.parent, c.parent);
        EXPECT_EQ(r.message, c.message) << c.lang;
        EXPECT_EQ(r.explanation, c.explanation) << c.lang;
    }
}

} // namespace
