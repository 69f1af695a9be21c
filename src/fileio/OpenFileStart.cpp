// The entry of the opening pipeline: drops, refusals, the file record and the indented-XML road.
#include "fileio/EncodingAlert.h"
#include "fileio/EncodingTables.h"
#include "fileio/OpenFile.h"
#include "fileio/TextFileRead.h"
#include "shared/Alerts.h"
#include "shared/IndentedXml.h"
#include "shared/Localization.h"
#include "shared/XmlDocument.h"
#include "shared/forAliasConvert.h"
#include "shared/forPlefs.h"
#include "text/forRegExMBSGeneral.h"

#include <QFileInfo>

namespace OpenFile {
namespace {

OpenFileHost* g_host = nullptr;

bool isRefusedExtension(const QString& extension) {
    for (const char* refused : {"rtf", "rtfd", "doc", "docx"})
        if (extension.compare(QLatin1String(refused), Qt::CaseInsensitive) == 0) return true;
    return false;
}

void showXmlError(const QString& message) {
    Other::ShowModalOK(QStringLiteral("XML error: ") + message, QString());
}

// Reads the file as UTF-8 as it is, re-indents it through the identity stylesheet and shows it
// titled with its name plus ".txt". Nothing of the plain-text road's detection runs here.
void openIndentedXml(const QString& file, const std::shared_ptr<FileClass>& fc) {
    const TextFileRead::ReadResult read = TextFileRead::ReadUTF8(file);
    if (read.status == TextFileRead::ReadStatus::Unreadable) {
        ShowAlertNotReadable(file);
        return;
    }
    if (read.status == TextFileRead::ReadStatus::NotValid) {
        EncodingAlert::ShowAlertNonUTF8(file, EncodingID::UTF8);
        return;
    }
    QString error;
    const XmlDocument doc = XmlDocument::parse(read.text, &error);
    if (doc.isNull()) {
        showXmlError(error);
        return;
    }
    const QString indented = doc.indentedText(&error);
    if (indented.isEmpty()) {
        showXmlError(error);
        return;
    }
    OpenedText opened;
    opened.text = Other::removeRedundantXmlPrefixDeclaration(indented);
    opened.file = file;
    opened.fc = fc;
    opened.indentedXml = true;
    opened.title = QFileInfo(file).fileName() + QStringLiteral(".txt");
    g_host->OpenFileEnd(std::move(opened));
}

} // namespace

void setHost(OpenFileHost* host) {
    g_host = host;
}
OpenFileHost* host() {
    return g_host;
}

QString FileExtension(const QString& fileName) {
    return forRegExMBSGeneral::RegExMBS_MatchStr(fileName, QStringLiteral("(?<=\\.)[^\\.]+?$"), 0, true);
}

void ShowAlertUnsupported() {
    Other::ShowAlertModalOK(Localization::isJapanese() ? QStringLiteral("このファイルは非対応です。")
                                                       : QStringLiteral("This file is not supported."),
                            QString());
}

void ShowAlertNotReadable(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(QStringLiteral("書類  “") + name + QStringLiteral("” は開けません。"),
                                QStringLiteral("アクセス権を確認してください。"));
    else
        Other::ShowAlertModalOK(QStringLiteral("The document “") + name +
                                    QStringLiteral("” cannot be opened."),
                                QStringLiteral("Please check the access rights."));
}

void OpenFileStart(const QString& file) {
    if (!g_host) return;
    g_host->setFc(nullptr);
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    // Like a folder, a named pipe, device or socket is dropped: reading one could wait for ever.
    if (!info.exists() || !info.isFile()) return;
    const QString path = info.absoluteFilePath();

    // From here the file counts as the last one used, whatever happens to it next.
    forPlefs::pRecentUseFileAlias = forAliasConvert::toAliasString(path);

    if (g_host->IsOpendThisFile(path)) return;

    const QString extension = FileExtension(info.fileName());
    if (isRefusedExtension(extension)) {
        ShowAlertUnsupported();
        return;
    }

    auto fc = std::make_shared<FileClass>();
    fc->setFile(path);
    fc->Extention = extension;
    g_host->setFc(fc);

    // Option is read now, so each file of a batch takes its road by the key's state at its turn.
    if (extension.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 && g_host->isOptionKeyDown())
        openIndentedXml(path, fc);
    else
        OpenFilePlainText(path, fc);
}

} // namespace OpenFile
