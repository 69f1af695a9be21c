// The entry of the opening pipeline: drops, refusals, the file record and the indented-XML road.
#include "fileio/EncodingAlert.h"
#include "fileio/OpenFile.h"
#include "fileio/TextFileRead.h"
#include "shared/Alerts.h"
#include "shared/DataFile.h"
#include "shared/EncodingTables.h"
#include "shared/IndentedXml.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/XmlDocument.h"
#include "shared/forAliasConvert.h"
#include "shared/forPlefs.h"
#include "text/LongWork.h"
#include "text/forRegExMBSGeneral.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <dirent.h>

#include <memory>
#include <new>

namespace OpenFile {
namespace {

bool isRefusedExtension(const QString& extension) {
    for (const char* refused : {"rtf", "rtfd", "doc", "docx"})
        if (extension.compare(QLatin1String(refused), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Reads the file as UTF-8 as it is, re-indents it through the identity stylesheet and shows it
// titled with its name plus ".txt". Nothing of the plain-text road's detection runs here.
void openIndentedXml(const QString& file, const std::shared_ptr<FileClass>& fc, OpenFileHost& host) {
    Other::AlertSink& sink = host.alertSink();
    const TextFileRead::ReadResult read = TextFileRead::ReadUTF8(file);
    if (read.status == TextFileRead::ReadStatus::Unreadable) {
        ShowAlertNotReadable(sink, file);
        return;
    }
    if (read.status == TextFileRead::ReadStatus::TooLarge) {
        ShowAlertTooLarge(sink, file, read.size, read.memoryNeeded);
        return;
    }
    if (read.status == TextFileRead::ReadStatus::NotValid) {
        EncodingAlert::ShowAlertNonUTF8(sink, file, EncodingID::UTF8);
        return;
    }
    QString error;
    const XmlDocument doc = XmlDocument::parse(read.text, &error);
    if (doc.isNull()) {
        DataFile::reportXmlError(sink, error, file);
        return;
    }
    const QString indented = doc.indentedText(&error);
    if (indented.isEmpty()) {
        DataFile::reportXmlError(sink, error, file);
        return;
    }
    OpenedText opened;
    opened.text = Other::removeRedundantXmlPrefixDeclaration(indented);
    opened.file = file;
    opened.fc = fc;
    opened.indentedXml = true;
    opened.title = QFileInfo(file).fileName() + QStringLiteral(".txt");
    LongWork::beginWriting(opened.text.size());
    host.OpenFileEnd(std::move(opened));
}

// A folder's entry whose name decodes to `part` but is not its encoding: a name that is not valid
// UTF-8.
bool holdsUndecodableName(const QByteArray& folder, const QString& part) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray raw(entry->d_name);
        const QString decoded = QFile::decodeName(raw);
        if (decoded == part && QFile::encodeName(decoded) != raw) return true;
    }
    return false;
}

QString formattedSize(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

// Sets `record` once the file passed the refusals, so that the caller has it also when the
// opening ends by an exception after that.
void openFile(const QString& file, const Opening& opening, std::shared_ptr<FileClass>& record) {
    if (file.isEmpty()) return;
    Other::AlertSink& sink = opening.host.alertSink();
    // Before anything looks at the path: its text may name a look-alike of the file meant.
    if (mayNameAnUndecodableFile(file)) {
        ShowAlertNotReadable(sink, file);
        return;
    }
    const QFileInfo info(file);
    // Like a folder, a named pipe, device or socket is dropped: reading one could wait for ever.
    if (!info.exists() || !info.isFile()) return;
    const QString path = info.absoluteFilePath();

    // From here the file counts as the last one used, whatever happens to it next.
    forPlefs::pRecentUseFileAlias = forAliasConvert::toAliasString(path);

    if (opening.host.IsOpendThisFile(path)) return;

    const QString extension = FileExtension(info.fileName());
    if (isRefusedExtension(extension)) {
        ShowAlertUnsupported(sink);
        return;
    }

    // Refused before any of it is read: opening takes several times the file's size in memory.
    if (info.size() > TextFileRead::largestOpenableSize()) {
        ShowAlertTooLarge(sink, path, info.size());
        return;
    }

    auto fc = std::make_shared<FileClass>();
    fc->setFile(path);
    fc->Extention = extension;
    record = fc;

    // Option is read now, so each file of a batch takes its road by the key's state at its turn.
    if (extension.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 && opening.host.isOptionKeyDown())
        openIndentedXml(path, fc, opening.host);
    else
        OpenFilePlainText(path, fc, opening);
}

} // namespace

bool mayNameAnUndecodableFile(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter)) return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList parts = absolute.split(u'/');
    QString folder;
    for (const QString& part : parts) {
        if (part.contains(QChar::ReplacementCharacter) &&
            holdsUndecodableName(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder), part))
            return true;
        if (!part.isEmpty()) folder += u'/' + part;
    }
    return false;
}

QString FileExtension(const QString& fileName) {
    return forRegExMBSGeneral::RegExMBS_MatchStr(fileName, QStringLiteral("(?<=\\.)[^\\.]+?$"), 0, true,
                                                 ownPatternFailures());
}

void ShowAlertUnsupported(Other::AlertSink& sink) {
    Other::ShowAlertModalOK(sink,
                            Localization::isJapanese() ? QStringLiteral("このファイルは非対応です。")
                                                       : QStringLiteral("This file is not supported."),
                            QString());
}

void ShowAlertNotReadable(Other::AlertSink& sink, const QString& file) {
    const QString name = QFileInfo(file).fileName();
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(sink, QStringLiteral("書類  “") + name + QStringLiteral("” は開けません。"),
                                QStringLiteral("アクセス権を確認してください。"));
    else
        Other::ShowAlertModalOK(
            sink, QStringLiteral("The document “") + name + QStringLiteral("” cannot be opened."),
            QStringLiteral("Please check the access rights."));
}

void ShowAlertTooLarge(Other::AlertSink& sink, const QString& file, qint64 size, qint64 needed) {
    if (needed < 0) needed = TextFileRead::memoryToOpen(size, 0);
    Other::ShowAlertModalOK(sink,
                            Localized::kAlertTooLarge().arg(QFileInfo(file).fileName(), formattedSize(size)),
                            Localized::kAlertTooLargeInfo().arg(
                                formattedSize(needed), formattedSize(TextFileRead::availableMemory())));
}

void ShowAlertNoPerl(Other::AlertSink& sink, const QString& file) {
    Other::ShowAlertModalOK(sink, Localized::kAlertNoPerl().arg(QFileInfo(file).fileName()),
                            Localized::kAlertNoPerlInfo());
}

std::shared_ptr<FileClass> OpenFileStart(const QString& file, const Opening& opening) {
    std::shared_ptr<FileClass> record;
    const QFileInfo info(file);
    // Cancellable until the text goes to a window: a cancel leaves no window and nothing opened.
    LongWork::Scope work(opening.host.longWorkHost(), LongWorkLocalized::kWorkOpening().arg(info.fileName()),
                         true, info.size(), LongWork::Escape::Cancels);
    try {
        openFile(file, opening, record);
    } catch (const LongWork::Cancelled&) {
    } catch (const std::bad_alloc&) {
        // Whatever was taken for this file is given back on the way here; the program and every
        // other window go on.
        ShowAlertTooLarge(opening.host.alertSink(), file, QFileInfo(file).size());
    }
    return record;
}

} // namespace OpenFile
