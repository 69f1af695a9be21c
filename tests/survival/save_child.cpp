// A process that runs one real save, for the survival tests to kill, limit and starve: a document
// through SaveDocument::saveFile, or one of the program's data files through its own writer. It
// starts the way the program starts (unless told not to), prints every alert and the outcome on
// standard output, and says "saving" just before the save begins. It can also open files the way
// the program opens them (encodings taken as UTF-8), printing each one a window would show, so
// that an unprivileged user's opening can be tried.
//
//   save_child [--without-start-up] document <file> <encoding ID> <KiB> <mark>
//   save_child [--without-start-up] data <data file name> <KiB> <mark>
//   save_child open <file>...
//
// The text saved is made from <mark> and is about <KiB> kibibytes long; data files go to the data
// folder under $XDG_DATA_HOME. Exit code 0: saved; 1: the save failed; 2: wrong arguments.
#include "checkup/Checkup.h"
#include "document/SaveDocument.h"
#include "editor/InvisibleMapping.h"
#include "fileio/OpenFile.h"
#include "fileio/OpenFileHost.h"
#include "find/Stock.h"
#include "formatting/CharacterClasses.h"
#include "formatting/Formatting.h"
#include "formatting/FormattingFile.h"
#include "shared/Alerts.h"
#include "shared/AtomicWrite.h"
#include "shared/EncodingTables.h"
#include "shared/ResourcesFolder.h"
#include "text/LongWork.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"
#include "windowgroups/RegisterFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>

namespace {

class PrintingAlerts : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest& request) override {
        std::printf("alert: %s | %s\n", qPrintable(request.message), qPrintable(request.explanation));
        std::fflush(stdout);
        return Other::AlertButton::Action;
    }
};

// What every save and opening here shows its alerts through.
Other::AlertSink& printed() {
    static PrintingAlerts alerts;
    return alerts;
}

void sayStarting() {
    std::printf("saving\n");
    std::fflush(stdout);
}

// Text `index` of a record: the mark, the index and enough letters to make records of some size.
QString piece(const QString& mark, qint64 index) {
    return mark + QLatin1Char('-') + QString::number(index) +
           QStringLiteral(" must survive whatever happens");
}

// Records are added until their text reaches the size asked for.
void fill(qint64 bytes, const std::function<qint64(qint64)>& addRecord) {
    for (qint64 index = 0, made = 0; made < bytes; ++index)
        made += addRecord(index);
}

Formatting::RowClass row(const QString& mark, qint64 index) {
    const QString text = piece(mark, index);
    return {text, text, QStringLiteral("Literal"), text, QStringLiteral("1"), QStringLiteral("0"), text};
}

qint64 rowSize(const Formatting::RowClass& r) {
    return 5 * r.find.size() + 40;
}

// Each writer, given the size and mark of its records; false when it reported a failure.
using Writer = std::function<bool(qint64, const QString&)>;

const std::map<QString, Writer>& writers() {
    static const std::map<QString, Writer> all{
        {QStringLiteral("Formatting.xml"),
         [](qint64 bytes, const QString& mark) {
             auto set = std::make_shared<Formatting::SetClass>();
             set->setname = mark;
             set->id = QStringLiteral("2024-01-01 00:00:00");
             fill(bytes, [&](qint64 i) {
                 set->arrRow << row(mark, i);
                 return rowSize(set->arrRow.last());
             });
             Formatting::ALL = {set};
             sayStarting();
             return Formatting::SaveFormattingXML(printed());
         }},
        {QStringLiteral("RecentFormatting.xml"),
         [](qint64 bytes, const QString& mark) {
             Formatting::SetClass shown{mark, {}, QStringLiteral("2024-01-01 00:00:00")};
             QList<Formatting::RowClass> rows;
             fill(bytes, [&](qint64 i) {
                 rows << row(mark, i);
                 return rowSize(rows.last());
             });
             sayStarting();
             return Formatting::saveRecentFormattingSet(printed(), &shown, rows);
         }},
        {QStringLiteral("Stock.xml"),
         [](qint64 bytes, const QString& mark) {
             QList<QStringList> rows;
             fill(bytes, [&](qint64 i) {
                 rows << Stock::cellsOfItem(row(mark, i));
                 return rowSize(row(mark, i));
             });
             sayStarting();
             return Stock::saveStockList(printed(), rows);
         }},
        {QStringLiteral("Checkup.xml"),
         [](qint64 bytes, const QString& mark) {
             Checkup::ALL.clear();
             fill(bytes, [&](qint64 i) {
                 const QString text = piece(mark, i);
                 Checkup::ALL << Checkup::CheckupClass{QStringLiteral("0"), QStringLiteral("1"), text, text};
                 return 2 * text.size() + 60;
             });
             sayStarting();
             return Checkup::SaveCheckupXML(printed());
         }},
        {QStringLiteral("Theme.xml"),
         [](qint64 bytes, const QString& mark) {
             Theme::ALL.clear();
             fill(bytes, [&](qint64 i) {
                 auto theme = std::make_shared<Theme::ThemeClass>();
                 theme->ID = theme->ParentThemeID =
                     QStringLiteral("2024-01-01 00:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
                 theme->Name = piece(mark, i);
                 theme->FontName = QStringLiteral("Noto Sans Mono");
                 theme->FontSize = 12;
                 theme->TextColor = Color(0x102030);
                 Theme::ALL << theme;
                 return qint64(600);
             });
             sayStarting();
             return Theme::SaveThemeXMLFile(printed());
         }},
        {QStringLiteral("InvisiblesMapping.xml"),
         [](qint64 bytes, const QString& mark) {
             Invisible::mappingDic.emplace();
             fill(bytes, [&](qint64 i) {
                 const QString note = piece(mark, i);
                 (*Invisible::mappingDic)[i] = {QStringLiteral("1"), QString::number(0x4E00 + i % 0x5000, 16),
                                                QStringLiteral("・"), note};
                 return note.size() + 120;
             });
             sayStarting();
             const int code = Invisible::saveMappingFile();
             // This writer leaves its message to the caller: the one the program shows.
             if (code != 0) std::printf("alert: Save error: %d | \n", code);
             return code == 0;
         }},
        {QStringLiteral("CharacterClasses.xml"),
         [](qint64 bytes, const QString& mark) {
             QString text;
             fill(bytes / 5, [&](qint64 i) {
                 const QString more = QStringLiteral("[") + piece(mark, i) + QStringLiteral("]");
                 text += more;
                 return more.size();
             });
             Formatting::setCurrentCharClasses({text, text, text, text, text});
             sayStarting();
             return Formatting::saveCharClassFile(printed());
         }},
        {QStringLiteral("RegisterFrame.xml"),
         [](qint64 bytes, const QString& mark) {
             QList<RegisterFrame::WindowGroupPtr> groups;
             fill(bytes, [&](qint64 i) {
                 auto group = std::make_shared<RegisterFrame::WindowGroupClass>();
                 group->Name = piece(mark, i);
                 group->Frames << RegisterFrame::FrameClass{
                     QStringLiteral("Document"), double(i), 20, 640, 480, QStringLiteral("1")};
                 groups << group;
                 return qint64(130);
             });
             sayStarting();
             return RegisterFrame::SaveFile(printed(), groups);
         }},
    };
    return all;
}

int saveDocument(const QString& file, EncodingID encodingID, qint64 bytes, const QString& mark) {
    const QString line = mark + QStringLiteral(" line of a document that must survive its save\n");
    QString text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    sayStarting();
    const SaveDocument::SaveResult result =
        SaveDocument::saveFile(printed(), text, file, nullptr, {encodingID, LineBreakID::Keep, true});
    if (result.status == SaveDocument::SaveStatus::Saved) return 0;
    std::printf("save error: %d\n", result.error);
    return 1;
}

// Prints what a document window would show instead of showing it.
class PrintingHost : public OpenFileHost {
public:
    bool IsOpendThisFile(const QString&) override { return false; }
    bool isOptionKeyDown() override { return false; }
    void OpenFileEnd(OpenedText opened) override {
        std::printf("opened %s (%lld characters)\n", qPrintable(opened.title), qlonglong(opened.text.size()));
    }
    // Long work unshown, as in any program without windows.
    LongWork::Host& longWorkHost() override { return unshown_; }
    Other::AlertSink& alertSink() override { return printed(); }

private:
    LongWork::Unshown unshown_;
};

int openFiles(const QStringList& files) {
    PrintingHost host;
    const OpenFile::Opening opening{
        host,
        {{}, {}, [](const QString&) { return TextGuess::GuessResult(EncodingID::UTF8); }},
        EncodingID::Auto};
    for (const QString& file : files)
        OpenFile::OpenFileStart(file, opening);
    std::fflush(stdout);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: save_child [--without-start-up] document <file> <encoding ID> <KiB> <mark>\n"
                         "       save_child [--without-start-up] data <data file name> <KiB> <mark>\n"
                         "       save_child open <file>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever the parent ignored: the start-up below has to do it on its own.
    std::signal(SIGXFSZ, SIG_DFL);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.value(0) == QLatin1String("--without-start-up"))
        args.removeFirst();
    else
        failWritesOverFileSizeLimit(); // as the program starts
    if (args.value(0) == QLatin1String("open")) {
        QCoreApplication app(argc, argv);
        return openFiles(args.mid(1));
    }
    const bool document = args.value(0) == QLatin1String("document");
    if (args.size() != (document ? 5 : 4) || (!document && args[0] != QLatin1String("data"))) return usage();
    QCoreApplication app(argc, argv);
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    const qint64 bytes = args[args.size() - 2].toLongLong() * 1024;
    const QString mark = args.last();
    int code = 2;
    if (document) {
        code = saveDocument(args[1], EncodingSetting::encodingFromStored(args[2].toLongLong()), bytes, mark);
    } else {
        const auto writer = writers().find(args[1]);
        if (writer == writers().end()) return usage();
        code = writer->second(bytes, mark) ? 0 : 1;
    }
    std::printf("%s\n", code == 0 ? "saved" : "failed");
    std::fflush(stdout);
    return code;
}
