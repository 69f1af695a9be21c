// The save of a document: choices, the close question, line breaks, encoding with its loss check,
// the atomic write and the text-encoding attribute.
#include "document/SaveDocument.h"

#include "document/SaveDocumentLocalized.h"

#include "fileio/Codecs.h"
#include "fileio/EncodingAlert.h"
#include "fileio/TextConv.h"
#include "fileio/piconvUse.h"
#include "shared/Alerts.h"
#include "shared/AtomicWrite.h"
#include "shared/EncodingTables.h"
#include "shared/FileUtilities.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/MemoryAlert.h"
#include "shared/forPlefs.h"
#include "text/HugePages.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace SaveDocument {
namespace {

using EncodingSetting::EncodingForm;

bool exists(const QString& file) {
    return !file.isEmpty() && QFileInfo::exists(file);
}

void showTrashAlert(Other::AlertSink& sink, const QString& file) {
    const QString name = QFileInfo(file).fileName();
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(
            sink, QStringLiteral("書類  “") + name + QStringLiteral("” はゴミ箱にあるので保存できません。"),
            QStringLiteral("ゴミ箱から出すか、別名で保存をしてください。"));
    else
        Other::ShowAlertModalOK(
            sink, QStringLiteral("There are the document “") + name + QStringLiteral("” in Trash."),
            QStringLiteral("Move to the outside of Trash."));
}

// The failure's file and the system's reason follow the advice: a full disk or a file-size limit
// is no matter of the folder chosen.
void showSaveErrorAlert(Other::AlertSink& sink, const QString& file, int code, QObject* window) {
    const QString what = QLatin1Char('\n') + QDir::toNativeSeparators(file) + QStringLiteral(": ") +
                         QString::fromLocal8Bit(std::strerror(code));
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(sink, QStringLiteral("ファイルの保存ができませんでした。"),
                                QStringLiteral("ファイルの書き込みが可能な保存先を選んでください。") + what,
                                window);
    else
        Other::ShowAlertModalOK(sink, QStringLiteral("This document could not be saved."),
                                QStringLiteral("Please choose the appropriate directory.") + what, window);
}

} // namespace

void saveFileSetting(SaveChoices& choices) {
    choices.encodingID = EncodingSetting::encodingFromStored(forPlefs::pSaveEncodingID);
    choices.addEA = forPlefs::pSaveAttachEA;
    choices.lineBreaksID = LineBreakID(forPlefs::pSaveLineBreaksID);
    if (choices.encodingID == EncodingID::CP932 && forPlefs::pSaveLineBreaksCP932CRLF)
        choices.lineBreaksID = LineBreakID::CRLF;
    if (choices.encodingID == EncodingID::MacJapanese && forPlefs::pSaveLineBreaksMacJPCR)
        choices.lineBreaksID = LineBreakID::CR;
}

QString documentFile(const FileClass* fc) {
    return fc ? fc->File() : QString();
}

SaveRoute saveFileStart(const FileClass* fc, const QString& representedFile) {
    const QString f = documentFile(fc);
    if (!exists(representedFile) || !exists(f)) return {true, f};
    return {false, f};
}

SaveRoute FileSave(SaveChoices& choices, const FileClass* fc, const QString& representedFile) {
    saveFileSetting(choices);
    return saveFileStart(fc, representedFile);
}

bool changedOnDisk(const FileClass* fc, const QString& file) {
    if (!fc || fc->File().isEmpty() || file.isEmpty()) return false;
    const FileClass::DiskState now = FileClass::diskStateOf(file);
    if (!now.exists) return false;
    const FileClass::DiskState& known = fc->diskState();
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (canonical != fc->File() && !now.sameFile(known)) return false; // another file: not ours
    return now != known;
}

bool askOverwriteChanged(Other::AlertSink& sink, const QString& file, QObject* window) {
    Other::AlertRequest r;
    r.parent = window;
    r.icon = Other::AlertIcon::Caution;
    r.message = SaveDocumentLocalized::kChangedOnDisk().arg(QFileInfo(file).fileName());
    r.actionCaption = SaveDocumentLocalized::kOverwrite();
    r.cancelCaption = Localized::kCancel();
    r.showCancel = true;
    // Replacing another program's bytes is never the answer to a key pressed out of habit.
    r.cancelIsDefault = true;
    return Other::showAlert(sink, r) == Other::AlertButton::Action;
}

bool mayWriteOver(Other::AlertSink& sink, const FileClass* fc, const QString& file, QObject* window) {
    return !changedOnDisk(fc, file) || askOverwriteChanged(sink, file, window);
}

SaveAlertAnswer askSaveChanges(Other::AlertSink& sink, const QString& windowTitle, QObject* window) {
    Other::AlertRequest r;
    r.window = window;
    r.icon = Other::AlertIcon::Caution;
    r.actionCaption = LocalizedMenu::kSave();
    r.cancelCaption = Localized::kCancel();
    r.showCancel = true;
    r.alternateCaption = Localized::kDontSave();
    r.showAlternate = true;
    if (Localization::isJapanese()) {
        r.message = QStringLiteral("書類 “") + windowTitle + QStringLiteral("” に加えた変更を保存しますか？");
        r.explanation = QStringLiteral("保存しないと、変更内容は失われます。");
    } else {
        r.message = QStringLiteral("Do you want to save the changes made to the document “") + windowTitle +
                    QStringLiteral("”?");
        r.explanation = QStringLiteral("Your changes will be lost if you don’t save them.");
    }
    switch (Other::showAlert(sink, r)) {
    case Other::AlertButton::Action:
        return SaveAlertAnswer::Save;
    case Other::AlertButton::Alternate:
        return SaveAlertAnswer::DontSave;
    case Other::AlertButton::Cancel:
    case Other::AlertButton::None:
        break;
    }
    return SaveAlertAnswer::Cancel;
}

EncodingID resolveEncodingID(EncodingID encodingID, const FileClass* fc) {
    if (encodingID != EncodingID::Auto) return encodingID;
    if (!fc || fc->useEncodingID < EncodingID::UTF8 || fc->useEncodingID > EncodingID::UTF16BE)
        return EncodingID::UTF8;
    if (fc->useEncodingID == EncodingID::UTF16LE && fc->HasBOM) return EncodingID::UTF16;
    return fc->useEncodingID;
}

namespace {

// Every line break (CR LF, CR, LF) of a text of 16-bit units (QString) or of bytes in an encoding
// whose CR and LF are single bytes that no other code contains (QByteArray) made LF (0), CR LF (1)
// or CR (2); any other code keeps the line breaks.
template <typename String> String withLineBreaks(const String& text, LineBreakID lineBreaksID) {
    using Unit = std::conditional_t<std::is_same_v<String, QString>, char16_t, uchar>;
    static constexpr Unit kBreaks[] = {Unit('\r'), Unit('\n')};
    const Unit* breakText = nullptr;
    qsizetype breakLength = 0;
    switch (lineBreaksID) {
    case LineBreakID::LF:
        breakText = kBreaks + 1;
        breakLength = 1;
        break;
    case LineBreakID::CRLF:
        breakText = kBreaks;
        breakLength = 2;
        break;
    case LineBreakID::CR:
        breakText = kBreaks;
        breakLength = 1;
        break;
    case LineBreakID::NotDetermined:
    case LineBreakID::Keep:
        break;
    }
    if (!breakText) return text;
    const auto* const in = reinterpret_cast<const Unit*>(text.constData());
    const qsizetype n = text.size();
    // A first pass counts the line breaks of each form: a text already in the asked form comes
    // back as it is, and any other gets a buffer of its exact size.
    qsizetype crlf = 0, cr = 0, lf = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = in[i];
        if (c > Unit('\r')) continue;
        if (c == Unit('\r')) {
            if (i + 1 < n && in[i + 1] == Unit('\n')) {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (c == Unit('\n')) {
            ++lf;
        }
    }
    const qsizetype breaks = crlf + cr + lf;
    const bool alreadyInForm = (lineBreaksID == LineBreakID::LF && breaks == lf) ||
                               (lineBreaksID == LineBreakID::CRLF && breaks == crlf) ||
                               (lineBreaksID == LineBreakID::CR && breaks == cr);
    if (alreadyInForm) return text;
    String out(n - (crlf * 2 + cr + lf) + breaks * breakLength, Qt::Uninitialized);
    Unit* o = reinterpret_cast<Unit*>(out.data());
    Memory::adviseHugePages(o, std::size_t(out.size()) * sizeof(Unit));
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Unit c = in[i];
        if (c > Unit('\r') || (c != Unit('\r') && c != Unit('\n'))) continue;
        o = std::copy(in + runStart, in + i, o);
        o = std::copy(breakText, breakText + breakLength, o);
        if (c == Unit('\r') && i + 1 < n && in[i + 1] == Unit('\n')) ++i;
        runStart = i + 1;
    }
    std::copy(in + runStart, in + n, o);
    return out;
}

} // namespace

QString convertLineBreaks(const QString& text, LineBreakID lineBreaksID) {
    return withLineBreaks(text, lineBreaksID);
}

std::optional<QByteArray> encodeWithLineBreaks(const QString& text, LineBreakID lineBreaksID,
                                               EncodingID encodingID) {
    return encodePieces(piecesOf(text), lineBreaksID, encodingID);
}

std::optional<QByteArray> encodeText(const QString& text, EncodingID encodingID) {
    // A lone surrogate has no form in any encoding; writing a substitute would lose it silently.
    if (!Codecs::isWellFormed(text)) return std::nullopt;
    const QStringView source = TextConv::dropLeadingBOM(text);
    const std::optional<EncodingForm> form = EncodingSetting::writtenForm(encodingID);
    // No writer for this code: writing nothing in its place would empty the file.
    if (!form) return std::nullopt;
    switch (*form) {
    case EncodingForm::UTF8:
        return text.toUtf8();
    case EncodingForm::UTF16:
        return TextConv::convToUTF16(text);
    case EncodingForm::UTF16LE:
        return TextConv::convToUTF16LE(text);
    case EncodingForm::UTF16BE:
        return TextConv::convToUTF16BE(text);
    case EncodingForm::ASCII: {
        std::optional<QByteArray> bytes = TextConv::convToASCII(text);
        if (!bytes || QString::fromLatin1(*bytes) != source) return std::nullopt;
        return bytes;
    }
    case EncodingForm::CP932: {
        std::optional<QByteArray> bytes = piconvUse::piconvUTF8toCP932(text);
        // The loss check: the bytes must read back as the text (a best-fit code would not).
        if (!bytes || !Codecs::cp932DecodesTo(*bytes, source)) return std::nullopt;
        return bytes;
    }
    case EncodingForm::MacJapanese: {
        std::optional<QByteArray> bytes = TextConv::convToMacJapanese(text);
        if (!bytes || !Codecs::macJapaneseDecodesTo(*bytes, source)) return std::nullopt;
        return bytes;
    }
    }
    return std::nullopt;
}

QByteArray attributeValue(EncodingID encodingID) {
    const std::optional<EncodingForm> form = EncodingSetting::writtenForm(encodingID);
    if (!form) return QByteArray();
    switch (*form) {
    case EncodingForm::UTF8:
        return "utf-8;134217984";
    case EncodingForm::UTF16:
        return "utf-16;256";
    case EncodingForm::UTF16LE:
        return "utf-16le;335544576";
    case EncodingForm::UTF16BE:
        return "utf-16be;268435712";
    case EncodingForm::ASCII:
        return "us-ascii;1536";
    case EncodingForm::CP932:
        return "cp932;1056";
    case EncodingForm::MacJapanese:
        return "x-mac-japanese;1";
    }
    return QByteArray();
}

QString savedLabel(const FileClass& fc) {
    QString label = LocalizedMenu::kFileSaved() + QStringLiteral(": ");
    if (fc.HasEA) label += Localized::kEA() + QStringLiteral(" | ");
    if (fc.HasBOM) label += QStringLiteral("BOM | ");
    return label + EncodingSetting::EncodingIDToName(fc.useEncodingID);
}

SaveResult saveFile(Other::AlertSink& sink, const QString& text, const QString& file, const FileClass* fc,
                    const SaveChoices& choices, QObject* window) {
    return saveFile(sink, piecesOf(text), file, fc, choices, window);
}

SaveResult saveFile(Other::AlertSink& sink, const TextPieces& text, const QString& file, const FileClass* fc,
                    const SaveChoices& choices, QObject* window) {
    const bool empty = text.length == 0;
    SaveResult result;
    if (Other::IsInTrash(file)) {
        showTrashAlert(sink, file);
        result.status = SaveStatus::InTrash;
        return result;
    }

    result.encodingID = choices.encodingID;
    const auto garbled = [&] {
        result.garbledEncoding = EncodingSetting::EncodingIDToName(result.encodingID);
        EncodingAlert::showAlertMozibake(sink, result.garbledEncoding, window);
        result.status = SaveStatus::Garbled;
        return result;
    };
    // Whether a text the encoding cannot hold is found as its bytes are made, which then fails the
    // write and leaves the old file as any failed write does.
    bool checkedAsWritten = false;
    QByteArray value;
    if (!empty) {
        result.encodingID = resolveEncodingID(choices.encodingID, fc);
        checkedAsWritten = checksAsItEncodes(result.encodingID);
        // Otherwise the whole text is checked before anything is written. Its bytes are not kept:
        // they are made again, a buffer at a time, as the file is written.
        if (!checkedAsWritten && !canHold(text, result.encodingID)) return garbled();
        value = attributeValue(result.encodingID);
    }

    // The attribute changes with the bytes, so that no crash leaves new bytes under the old label.
    // It is a hint for other programs: failing to set or remove it does not fail the save.
    const AttributeChange attribute{kTextEncodingAttribute,
                                    choices.addEA ? std::optional<QByteArray>(value) : std::nullopt};
    const ByteParts bytes = [&](const BytePart& part) {
        if (empty) return 0;
        const int code = encodePieces(text, choices.lineBreaksID, result.encodingID, part, true);
        return code < 0 ? EILSEQ : code; // a text the encoding cannot hold, when not checked above
    };
    if (const int code = writeFileAtomically(file, bytes, attribute)) {
        // A text the encoding cannot hold is told as such, whatever else failed: as when it is
        // checked first.
        if (checkedAsWritten && !canHold(text, result.encodingID)) return garbled();
        // No memory for bytes that had to be held whole: the save is too large, the folder is fine.
        if (code == ENOMEM)
            Other::ShowAlertResultTooLarge(sink, LocalizedMenu::kSave(), window);
        else
            showSaveErrorAlert(sink, file, code, window);
        result.error = code;
        result.status = SaveStatus::WriteFailed;
        return result;
    }

    result.fc.setFile(file);
    result.fc.useEncodingID = empty ? EncodingID::NotDetermined : result.encodingID;
    result.fc.LinebreaksID = empty ? LineBreakID::NotDetermined : choices.lineBreaksID;
    result.fc.HasEA = choices.addEA;
    result.fc.HasBOM = result.encodingID == EncodingID::UTF16;
    result.fc.isGuessedEncoding = false;
    result.fc.isPleinText = true;
    result.label = empty ? QString() : savedLabel(result.fc);
    result.title = QFileInfo(file).fileName();
    result.status = SaveStatus::Saved;
    return result;
}

} // namespace SaveDocument
