// The encoding alerts, built on the shared alert request and shown through the sink each is given.
#include "fileio/EncodingAlert.h"

#include "shared/Alerts.h"
#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/Localized.h"

#include <QFileInfo>

namespace EncodingAlert {
namespace {

// The base name alone, without its folders, so that each alert shows just the file's name.
QString nameOf(const QString& file) {
    return QFileInfo(file).fileName();
}

} // namespace

QString ShowAlertEncodingSJIS(Other::AlertSink& sink, const QString& file) {
    Other::AlertRequest r;
    r.icon = Other::AlertIcon::Caution;
    // The two encodings take the action and cancel buttons, so the user's way to decline is the
    // alternate button captioned as Cancel; the switch below maps each button back to its
    // encoding.
    r.actionCaption = QStringLiteral("CP932");
    r.cancelCaption = QStringLiteral("MacJapanese");
    r.showCancel = true;
    r.alternateCaption = Localized::kCancel();
    r.showAlternate = true;
    // Unlike the other alerts, this one has no English branch: its texts are Japanese on every
    // interface.
    r.message = QStringLiteral(
        "エンコーディングを Shift JIS と推測しました。CP932 と MacJapanese のいずれかを選択してください。");
    r.explanation =
        QStringLiteral("ファイル名：") + nameOf(file) + QLatin1Char('\n') +
        QStringLiteral("・Shift JIS 外字がない場合、どちらを選んでも同じです。") + QLatin1Char('\n') +
        QStringLiteral("・Shift JIS 外字がある場合、選択を誤ると外字が文字化けします。") + QLatin1Char('\n');
    switch (Other::showAlert(sink, r)) {
    case Other::AlertButton::Action:
        return QStringLiteral("CP932");
    // Declining gives an empty name, the same answer as no button at all, so the caller cannot
    // tell the two apart.
    case Other::AlertButton::Alternate:
        return QString();
    case Other::AlertButton::Cancel:
        return QStringLiteral("MacJapanese");
    case Other::AlertButton::None:
        break;
    }
    // Reached for AlertButton::None and for any value the switch does not name.
    return QString();
}

void ShowAlertNotSupported(Other::AlertSink& sink, const QString& file) {
    const QString name = nameOf(file);
    Other::AlertRequest r;
    r.icon = Other::AlertIcon::Caution;
    r.actionCaption = Localized::kClose();
    // Both the message and the explanation follow the interface language, checked once per alert.
    if (Localization::isJapanese()) {
        r.message = QStringLiteral("書類 “") + name +
                    QStringLiteral("” のファイルエンコーディングが不明、または非対応です。");
        r.explanation = QStringLiteral("ファイルエンコーディングを指定して開いてください。") +
                        QLatin1Char('\n') +
                        QStringLiteral("または他のプレーンテキストエディタで開いてください。");
    } else {
        r.message = QStringLiteral("Text encoding of document “") + name +
                    QStringLiteral("” is unknown or is not supported.");
        r.explanation =
            QStringLiteral("Specify text encoding and open this. Or open this in another plain text editor.");
    }
    Other::showAlert(sink, r);
}

void ShowAlertNonUTF8(Other::AlertSink& sink, const QString& file, EncodingID encodingID) {
    const QString name = nameOf(file);
    const QString encoding = EncodingSetting::EncodingIDToName(encodingID);
    // True when the name's first three letters are "UTF" in any case: "UTF-8" or "utf-16" gives
    // true, so the explanation says the text is not valid Unicode rather than that it cannot be
    // converted.
    const bool unicode = encoding.left(3).compare(QLatin1String("UTF"), Qt::CaseInsensitive) == 0;
    QString message, explanation;
    if (Localization::isJapanese()) {
        message = QStringLiteral("書類 “") + name + QStringLiteral("” の") +
                  QStringLiteral("エンコーディング ") + QStringLiteral("は ") + encoding +
                  QStringLiteral(" ではありません。");
        explanation = unicode ? QStringLiteral("正当な Unicode 文字列ではありません。")
                              : QStringLiteral("正当な Unicode 文字列に変換できません。");
    } else {
        message = QStringLiteral("The document “") + name + QStringLiteral("” is not") +
                  QStringLiteral(" text encoding ") + encoding + QStringLiteral(".");
        explanation = unicode
                          ? QStringLiteral("The document is not valid Unicode.")
                          : QStringLiteral("The document is not able to be converted into valid Unicode.");
    }
    // An OK-only alert, given no window.
    Other::ShowAlertModalOK(sink, message, explanation);
}

// The window is passed on unchanged, so a null window reaches ShowAlertModalOK as null.
void showAlertMozibake(Other::AlertSink& sink, const QString& encodingName, QObject* window) {
    // The encoding name comes before the Japanese phrase but after the English one, so each
    // language keeps its own word order.
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(sink, encodingName + QStringLiteral(" で保存すると文字化けします。"),
                                QStringLiteral("別のエンコーディングを選んでください。"), window);
    else
        Other::ShowAlertModalOK(
            sink, QStringLiteral("It will be garbled when saved in ") + encodingName + QStringLiteral("."),
            QStringLiteral("Please choose another encoding."), window);
}

} // namespace EncodingAlert
