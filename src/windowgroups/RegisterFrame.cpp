// Reading and writing RegisterFrame.xml.
#include "windowgroups/RegisterFrame.h"
#include "shared/AppSupport.h"
#include "shared/DataFile.h"
#include "shared/UnreadableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

namespace RegisterFrame {

namespace {
const QString kFileName = QStringLiteral("RegisterFrame.xml");
} // namespace

// Empty when the data folder cannot be found; ReadFile and SaveFile both test for that.
QString getFile() {
    return Other::userDataFile(kFileName);
}

// The shortest text that reads back to the same value, for example 100 → "100", 0.1 → "0.1", 1e300
// → "1e+300"; 64 bytes holds any such text, and result.ptr marks its end.
QString realText(double value) {
    // std::to_chars neither follows the locale nor pads: "100", "-12.5", "0.1", "1e+300".
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// std::from_chars accepts neither leading blanks nor a '+', so both are taken off here first; it
// stops at the first character that cannot continue the number, so " -12.5px" gives -12.5.
double realValue(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    QByteArray bytes = text.mid(start).toLatin1(); // anything beyond Latin-1 ends the number anyway
    bool negative = false;
    if (bytes.startsWith('+') || bytes.startsWith('-')) {
        negative = bytes[0] == '-';
        bytes.remove(0, 1);
        // Two signs, as in "+-5" or "--5", are not a number and give 0.
        if (bytes.startsWith('+') || bytes.startsWith('-')) return 0;
    }
    double value = 0;
    const char* first = bytes.constData();
    const std::from_chars_result result = std::from_chars(first, first + bytes.size(), value);
    // A text that does not start with a number, such as "abc" or "", gives 0.
    if (result.ec == std::errc::invalid_argument) return 0;
    // On out-of-range, from_chars leaves `value` untouched, so the result is taken from the
    // exponent's sign: "1e400" → infinity, "1e-400" → 0, "-1e400" → minus infinity through
    // `negative`.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a real: far out is infinite, far in is zero, as a conversion of the
        // whole text gives.
        const QByteArray matched(first, result.ptr - first);
        const qsizetype e = matched.indexOf('e') >= 0 ? matched.indexOf('e') : matched.indexOf('E');
        const bool tiny = e >= 0 && e + 1 < matched.size() && matched[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// Every child element counts, whatever its name; text nodes are not among the children walked
// here.
QList<WindowGroupPtr> groupsFromElement(const XmlElement& root) {
    QList<WindowGroupPtr> groups;
    for (const XmlElement& groupElement : root.children) {
        auto group = std::make_shared<WindowGroupClass>();
        group->Name = groupElement.attribute(QStringLiteral("name"));
        for (const XmlElement& frameElement : groupElement.children) {
            FrameClass frame;
            frame.Kind = frameElement.attribute(QStringLiteral("kind"));
            // Visible stays text as stored; only "1" later shows the window.
            frame.Visible = frameElement.attribute(QStringLiteral("visible"));
            frame.X = realValue(frameElement.attribute(QStringLiteral("x")));
            frame.Y = realValue(frameElement.attribute(QStringLiteral("y")));
            frame.Width = realValue(frameElement.attribute(QStringLiteral("width")));
            frame.Height = realValue(frameElement.attribute(QStringLiteral("height")));
            group->Frames.append(frame);
        }
        groups.append(group);
    }
    return groups;
}

// Null groups are left out, so they never reach the file.
XmlElement groupsToElement(const QList<WindowGroupPtr>& groups) {
    // Names, kinds and visible texts go through holdableText so that fromElement never fails on a
    // character XML cannot hold.
    const auto holdable = [](const QString& text) { return XmlDocument::holdableText(text); };
    XmlElement root{QStringLiteral("register"), {}, false, {}};
    for (const WindowGroupPtr& group : groups) {
        if (!group) continue;
        XmlElement groupElement{QStringLiteral("group"), {}, false, {}};
        groupElement.appendAttribute(QStringLiteral("name"), holdable(group->Name));
        for (const FrameClass& frame : group->Frames) {
            XmlElement frameElement{QStringLiteral("frame"), {}, false, {}};
            frameElement.appendAttribute(QStringLiteral("kind"), holdable(frame.Kind))
                .appendAttribute(QStringLiteral("visible"), holdable(frame.Visible))
                .appendAttribute(QStringLiteral("x"), realText(frame.X))
                .appendAttribute(QStringLiteral("y"), realText(frame.Y))
                .appendAttribute(QStringLiteral("width"), realText(frame.Width))
                .appendAttribute(QStringLiteral("height"), realText(frame.Height));
            groupElement.children.append(frameElement);
        }
        root.children.append(groupElement);
    }
    return root;
}

QList<WindowGroupPtr> ReadFile(Other::AlertSink& sink) {
    const QString path = getFile();
    // A missing file, or no data folder, is no groups and no message.
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    // A zero-byte file stands for no groups; anything but a regular file goes on to be refused
    // with a message by the data-file reader.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0) return {};
    // DataFile::read shows its own message and gives a null document when the file does not read.
    const XmlDocument doc = DataFile::read(sink, path, DataFile::Source::OwnData);
    if (doc.isNull()) return {};
    return groupsFromElement(doc.documentElement());
}

bool SaveFile(Other::AlertSink& sink, const QList<WindowGroupPtr>& groups) {
    const QString path = getFile();
    if (path.isEmpty()) {
        // The data folder cannot be made: the message names the file where it would have been.
        const QString folder = Other::applicationSupportFolderPath();
        // ENOENT stands for the folder that cannot be made; the message names the folder and file,
        // or the bare file name when even the folder path is empty.
        DataFile::reportSaveError(sink, ENOENT,
                                  folder.isEmpty() ? kFileName : folder + QLatin1Char('/') + kFileName);
        return false;
    }
    if (groups.isEmpty()) {
        // No groups leave no file behind; one that did not read is set aside rather than removed.
        if (Other::setAsideUnreadableFile(path) != 0) return false;
        QFile::remove(path);
        // True also when there was no file to begin with.
        return !QFileInfo::exists(path);
    }
    QString error;
    // A non-empty list whose groups are all null still writes a file: a "register" element with no
    // children.
    const XmlDocument doc = XmlDocument::fromElement(groupsToElement(groups), &error);
    if (doc.isNull()) {
        DataFile::reportXmlError(sink, error, path);
        return false;
    }
    // DataFile::write gives 0 when written, else an errno value, which the message shows.
    if (const int code = DataFile::write(path, doc.toBytes()); code != 0) {
        DataFile::reportSaveError(sink, code, path);
        return false;
    }
    return true;
}

} // namespace RegisterFrame
