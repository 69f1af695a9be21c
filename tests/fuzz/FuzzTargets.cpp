/*
 * Fuzz targets that each take raw bytes and return an empty string when every property they check
 * holds, or a message naming the first one that broke. The codec target runs the bytes through
 * each decoder, checks that every accepted result is well-formed and encodes back, and compares
 * pasted UTF-8 with ICU's reading. The control-character and replace-all targets check that their
 * results stay well-formed UTF-16. The data-file target uses the first byte to pick one reader,
 * writes the rest as that reader's file, reads it, writes it back, reads again and compares
 * records made from both reads. Every reader shares one silent message sink and one private folder
 * made once per process and reset before each input, and several checks clear the global lists
 * they filled.
 */
#include "FuzzTargets.h"

#include "checkup/Checkup.h"
#include "checkup/CheckupExchange.h"
#include "clipboard/PastedText.h"
#include "controls/RowListColumns.h"
#include "editor/InvisibleMapping.h"
#include "fileio/Codecs.h"
#include "fileio/TextGuess.h"
#include "find/Stock.h"
#include "formatpanel/FormatPanelRows.h"
#include "formatsheets/SetExchange.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingXml.h"
#include "formatting/OldUserSet.h"
#include "shared/Alerts.h"
#include "shared/AppSupport.h"
#include "shared/EncodingTables.h"
#include "shared/ResourcesFolder.h"
#include "text/PcreRegex.h"
#include "text/TextServices.h"
#include "text/forRegExMBSGeneral.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"
#include "windowgroups/RegisterFrame.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <memory>

#include <unicode/ucnv.h>

namespace FuzzTargets {

namespace {

// A decoder must refuse or give well-formed UTF-16 that its encoder takes back.
QString checkDecoded(const char* name, const std::optional<QString>& text) {
    // An absent result counts as a refusal and passes; only a decoded text is checked here, and
    // the caller checks the trip back through the encoder.
    if (text && !Codecs::isWellFormed(*text))
        return QStringLiteral("%1 decoded to ill-formed UTF-16").arg(name);
    return {};
}

// The pieces of an input: a first byte picks the split, the rest is cut in three UTF-8 texts.
struct Pieces {
    // The three texts in input order; a piece with no NUL before it stays empty.
    QString a, b, c;
    // The input's first byte, whose low bits the caller reads as options; zero for empty input.
    quint8 flags = 0;
};

// Empty input gives three empty texts and zero flags. Example: bytes 01 'x' 00 'y' give flags 1, a
// "x", b "y" and an empty c; with 'x' 00 'y' 00 'z' 00 'w' after the flag byte, c is "z", NUL,
// "w", because only the first two NULs split.
Pieces cut(QByteArrayView data) {
    Pieces p;
    if (data.isEmpty()) return p;
    p.flags = quint8(data[0]);
    const QByteArrayView rest = data.sliced(1);
    // A NUL byte separates the pieces, so a fuzzer's dictionary entries stay whole.
    const qsizetype first = rest.indexOf('\0');
    // second is searched in the tail after the first NUL, so it is a length within that tail, not
    // a position in rest.
    const qsizetype second = first < 0 ? -1 : rest.sliced(first + 1).indexOf('\0');
    if (first < 0) {
        p.a = QString::fromUtf8(rest);
        return p;
    }
    p.a = QString::fromUtf8(rest.first(first));
    if (second < 0) {
        p.b = QString::fromUtf8(rest.sliced(first + 1));
        return p;
    }
    // second is the length of b because it was found in the slice that starts at first + 1.
    p.b = QString::fromUtf8(rest.sliced(first + 1, second));
    // Skips a, its NUL, b and b's NUL; whatever remains, further NULs included, is c.
    p.c = QString::fromUtf8(rest.sliced(first + 1 + second + 1));
    return p;
}

// Alerts, and the text primitives' failures, that go nowhere.
class SilentAlerts : public Other::AlertSink, public TextServices {
public:
    // Every alert is answered with no button, so a reader that asks the user gets None and goes on
    // without waiting.
    Other::AlertButton showAlert(const Other::AlertRequest&) override { return Other::AlertButton::None; }
    void reportTextError(const QString&) override {}
};

// What the readers, writers and searches an input runs show their messages through.
SilentAlerts& silenced() {
    // One instance made on first use and shared by every target and every input.
    static SilentAlerts silent;
    return silent;
}

// The data-file readers' world: a private data folder (on /dev/shm when there is one, so that
// millions of writes stay in memory), an empty Resources folder (no shipped default steps in when a
// write removes the user's file), and alerts that go nowhere.
class DataFolder {
public:
    DataFolder() {
        // /dev/shm is used only when it is writable; otherwise the system's temporary folder.
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                : QDir::tempPath();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
        // byte array and is decoded back afterwards.
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/tovarel-datafiles-XXXXXX"));
        if (mkdtemp(pattern.data())) root_ = QFile::decodeName(pattern);
        // Data locations that follow XDG_DATA_HOME then fall under root_/data instead of the
        // user's real data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + QStringLiteral("/data")));
        QDir().mkpath(root_ + QStringLiteral("/Resources"));
    }
    // The folder is removed only if it was made; as dataFiles keeps a static instance, this runs
    // when the process ends.
    ~DataFolder() {
        if (!root_.isEmpty()) QDir(root_).removeRecursively();
    }
    // Before each input: nothing left of the one before (a set-aside file, a written export).
    void reset() {
        // Set again before every input, so each run starts from the same Resources folder and
        // executable name whatever an earlier run set.
        Bundle::setResourcesFolder(root_ + QStringLiteral("/Resources"));
        Bundle::setExecutableName(QStringLiteral("Tovarel"));
        // Removing the data folder drops every user file an earlier input left; it is not made
        // again here.
        QDir(root_ + QStringLiteral("/data")).removeRecursively();
        QDir(root_ + QStringLiteral("/exchange")).removeRecursively();
        // put opens exchange paths directly and makes no folders, so this one must exist before
        // each input.
        QDir().mkpath(root_ + QStringLiteral("/exchange"));
    }
    // Paths for files the harness writes itself and hands to the single-file readers and writers.
    QString exchangeFile(const char* name) const {
        return root_ + QStringLiteral("/exchange/") + QLatin1String(name);
    }

private:
    QString root_;
};

// Fails on an empty path, a failed open or a short write; the truncation leaves no bytes of the
// previous input in the file.
bool put(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// Records as comparable text, one line a field, so that a difference shows where it is.
QString themeRecord(const Theme::ThemeClass& t) {
    // Colours are compared through their string form, not their components.
    const auto color = [](const Color& c) { return forNSColor::ColorToString(c); };
    // FontSize is written with 17 significant digits, enough that two different doubles never give
    // the same text.
    return QStringList{t.ID,
                       t.Name,
                       t.FontName,
                       QString::number(t.FontSize, 'g', 17),
                       QString::number(t.LineSpacing),
                       QString::number(t.InvisiblesFontID),
                       QString::number(t.TabWidthCount),
                       QString::number(t.TabWidthBase),
                       color(t.TextColor),
                       color(t.BackColor),
                       color(t.InsertionPointColor),
                       color(t.InvisiblesColor),
                       color(t.SelectColor),
                       color(t.TabLinesColor),
                       QString::number(t.SelectColorUseSystem),
                       QString::number(t.ShowInvisibles),
                       QString::number(t.ShowTabLines),
                       t.ParentThemeID}
        .join(QLatin1Char('\n'));
}

// A null theme gets a placeholder so the count of entries still shows in the comparison.
QString themeRecords(const QList<Theme::ThemePtr>& themes) {
    QStringList out;
    for (const Theme::ThemePtr& theme : themes)
        out << (theme ? themeRecord(*theme) : QStringLiteral("(none)"));
    return out.join(QStringLiteral("\n--\n"));
}

// One field a line in a fixed order; both sides of a comparison use this same order.
QString rowRecord(const Formatting::RowClass& r) {
    return QStringList{r.kind, r.name, r.find, r.replace, r.caseless, r.note, r.use}.join(QLatin1Char('\n'));
}

// Null sets are skipped with no placeholder, unlike themeRecords, so a null set and no set give
// the same text.
QString setRecords(const QList<Formatting::SetPtr>& sets) {
    QStringList out;
    for (const Formatting::SetPtr& set : sets) {
        if (!set) continue;
        // Each set gives its name and id, then one record for each row, then a separator line.
        out << set->setname << set->id;
        for (const Formatting::RowClass& row : set->arrRow)
            out << rowRecord(row);
        out << QStringLiteral("--");
    }
    return out.join(QLatin1Char('\n'));
}

QString checkupRecord(const Checkup::CheckupClass& c) {
    return QStringList{c.Default, c.Use, c.Name, c.RegEx}.join(QLatin1Char('\n'));
}

// Reads the global dictionary; with no dictionary the result is an empty string.
QString mappingRecords() {
    QStringList out;
    if (Invisible::mappingDic)
        for (const Invisible::MappingRow& row : std::as_const(*Invisible::mappingDic))
            out << row.use << row.codepoint << row.sub << row.note << QStringLiteral("--");
    return out.join(QLatin1Char('\n'));
}

QString groupRecords(const QList<RegisterFrame::WindowGroupPtr>& groups) {
    QStringList out;
    for (const RegisterFrame::WindowGroupPtr& group : groups) {
        out << group->Name;
        // Coordinates go through realText, so the comparison is on their written text rather than
        // raw doubles.
        for (const RegisterFrame::FrameClass& f : group->Frames)
            out << f.Kind << f.Visible << RegisterFrame::realText(f.X) << RegisterFrame::realText(f.Y)
                << RegisterFrame::realText(f.Width) << RegisterFrame::realText(f.Height);
        out << QStringLiteral("--");
    }
    return out.join(QLatin1Char('\n'));
}

// What a reader must hold: the records read first (as the write may keep them) are the records
// read back after the write.
QString compare(const char* file, const QString& expected, const QString& reread) {
    // Equal records give an empty string, which every caller passes on as success.
    if (expected == reread) return {};
    return QStringLiteral("%1 did not read back what was written: expected\n%2\nread\n%3")
        .arg(QLatin1String(file), expected, reread);
}

// Writes the input as the theme list file, reads it into Theme::ALL, saves, reads again and
// compares the two snapshots; a failed save counts as broken even when the read found nothing.
QString themeList(QByteArrayView file) {
    if (!put(Theme::getThemesFile(), file)) return QStringLiteral("Theme.xml could not be put");
    Theme::ReadThemeXMLFile(silenced());
    const QString first = themeRecords(Theme::ALL);
    if (!Theme::SaveThemeXMLFile(silenced()))
        return QStringLiteral("Theme.xml: what was read could not be written");
    Theme::ReadThemeXMLFile(silenced());
    const QString broke = compare("Theme.xml", first, themeRecords(Theme::ALL));
    Theme::ALL.clear();
    return broke;
}

// A file the reader refuses is no failure; only what it accepts must survive a write to a second
// file and a read back.
QString themeSingle(const DataFolder& folder, QByteArrayView file) {
    const QString path = folder.exchangeFile("Fuzz.theme");
    const QString copy = folder.exchangeFile("Copy.theme");
    if (!put(path, file)) return QStringLiteral(".theme could not be put");
    const Theme::ThemePtr theme = Theme::ReadThemeXMLFileSingle(silenced(), path);
    if (!theme) return {};
    if (!Theme::SaveThemeXMLFileSingle(silenced(), copy, *theme))
        return QStringLiteral(".theme: what was read could not be written");
    const Theme::ThemePtr again = Theme::ReadThemeXMLFileSingle(silenced(), copy);
    // A failed re-read compares against an empty string, which a real record, eighteen lines
    // joined, never equals.
    return compare(".theme", themeRecord(*theme), again ? themeRecord(*again) : QString());
}

QString mapping(QByteArrayView file) {
    if (!put(Invisible::makeXMLFileFolderItem(), file))
        return QStringLiteral("InvisiblesMapping.xml could not be put");
    // The dictionary is dropped first so the read starts from none, not from an earlier input's
    // rows.
    Invisible::mappingDic.reset();
    Invisible::makeMappingDictionary(silenced());
    // The writer leaves out the rows without a code point or a substitute, and writes an empty use
    // or note as an element without text, which the reader takes for an incomplete row.
    QStringList kept;
    if (Invisible::mappingDic)
        for (const Invisible::MappingRow& row : std::as_const(*Invisible::mappingDic))
            if (!row.use.isEmpty() && !row.codepoint.isEmpty() && !row.sub.isEmpty() && !row.note.isEmpty())
                kept << row.use << row.codepoint << row.sub << row.note << QStringLiteral("--");
    // The substitutes the text views would draw: real characters, each given as well-formed text.
    Invisible::useInvisibleChar.clear();
    // A value above U+10FFFF or in the surrogate range is no character, and an empty or ill-formed
    // substitute cannot be drawn; any one fails the input before the write.
    for (const auto& [character, substitute] : Invisible::activeSubstitutions())
        if (character > 0x10FFFF || QChar::isSurrogate(character) || substitute.isEmpty() ||
            !Codecs::isWellFormed(substitute))
            return QStringLiteral("InvisiblesMapping.xml gave a substitute that is no character");
    // saveMappingFile reports success as 0; any other value fails.
    if (Invisible::saveMappingFile() != 0)
        return QStringLiteral("InvisiblesMapping.xml: what was read could not be written");
    // Dropped again so the second read also starts from none and reflects only the written file.
    Invisible::mappingDic.reset();
    Invisible::makeMappingDictionary(silenced());
    const QString broke = compare("InvisiblesMapping.xml", kept.join(QLatin1Char('\n')), mappingRecords());
    Invisible::mappingDic.reset();
    return broke;
}

// Row fields are written through the control-character escape, whose marker a text may already
// hold; every other value through the U+FFFD replacement.
Formatting::SetPtr asWritten(const Formatting::SetClass& set) {
    // A trip through encode and decode gives each field as it will be read back, with any change
    // the escape makes to a text that already holds its marker.
    const auto escaped = [](const QString& text) {
        return Formatting::ControlCharDecode(Formatting::ControlCharEncode(text));
    };
    const auto plain = [](const QString& text) { return XmlDocument::holdableText(text); };
    // A new set is built, so the set that will be saved keeps its texts as read.
    auto out = std::make_shared<Formatting::SetClass>();
    out->setname = plain(set.setname);
    out->id = plain(set.id);
    // RowClass takes its fields by position here, in another order than rowRecord lists them; a
    // change to RowClass's field order must be followed here.
    for (const Formatting::RowClass& r : set.arrRow)
        out->arrRow << Formatting::RowClass{escaped(r.replace), escaped(r.note), plain(r.kind),
                                            escaped(r.find),    plain(r.use),    plain(r.caseless),
                                            escaped(r.name)};
    return out;
}

// The expected sets are taken before the save, from the sets as read and changed as the writer
// stores them; a null set is expected to come back as a default one.
QString formattingSets(QByteArrayView file) {
    if (!put(Formatting::getFormattingFile(), file)) return QStringLiteral("Formatting.xml could not be put");
    Formatting::ReadFormattingXML(silenced());
    QList<Formatting::SetPtr> written;
    for (const Formatting::SetPtr& set : std::as_const(Formatting::ALL))
        written << asWritten(set ? *set : Formatting::SetClass());
    if (!Formatting::SaveFormattingXML(silenced()))
        return QStringLiteral("Formatting.xml: what was read could not be written");
    Formatting::ReadFormattingXML(silenced());
    const QString broke = compare("Formatting.xml", setRecords(written), setRecords(Formatting::ALL));
    Formatting::ALL.clear();
    return broke;
}

QString charClasses(QByteArrayView file) {
    if (!put(Formatting::getCharClassFile(), file))
        return QStringLiteral("CharacterClasses.xml could not be put");
    // The classes start from the built-in ones before the read, so every input begins from the
    // same values.
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    Formatting::getCharClassSetting(silenced());
    Formatting::CharClasses first = Formatting::currentCharClasses();
    // The five values go through holdableText, matching what the file can hold after the save.
    for (QString* value : {&first.whitespacesA, &first.whitespacesB, &first.fullWidthLeftBrackets,
                           &first.fullWidthRightBrackets, &first.fullWidthChars})
        *value = XmlDocument::holdableText(*value);
    if (!Formatting::saveCharClassFile(silenced()))
        return QStringLiteral("CharacterClasses.xml: what was read could not be written");
    // Values no file holds, so that a class the file lost shows.
    Formatting::setCurrentCharClasses({QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                                       QStringLiteral("?"), QStringLiteral("?")});
    Formatting::getCharClassSetting(silenced());
    const Formatting::CharClasses again = Formatting::currentCharClasses();
    // The built-in classes are set back before the comparison, so the next input does not start
    // from the reread values.
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    const auto text = [](const Formatting::CharClasses& c) {
        return QStringList{c.whitespacesA, c.whitespacesB, c.fullWidthLeftBrackets, c.fullWidthRightBrackets,
                           c.fullWidthChars}
            .join(QLatin1Char('\n'));
    };
    return compare("CharacterClasses.xml", text(first), text(again));
}

QString stock(QByteArrayView file) {
    if (!put(Stock::getStocktFile(), file)) return QStringLiteral("Stock.xml could not be put");
    Stock::ReadStockFile(silenced());
    // The stock window's list of what was read; a row without a kind is no item and is not kept.
    QList<QStringList> rows;
    QStringList kept;
    for (const Formatting::RowClass& item : std::as_const(Stock::ALL)) {
        // Every item, including one without a kind, goes into the rows handed to the save; only
        // the expected list drops those.
        rows << Stock::cellsOfItem(item);
        if (!item.kind.isEmpty())
            kept << rowRecord(asWritten(Formatting::SetClass{{}, {item}, {}})->arrRow.first());
    }
    if (!Stock::saveStockList(silenced(), rows))
        return QStringLiteral("Stock.xml: what was read could not be written");
    Stock::ReadStockFile(silenced());
    QStringList again;
    for (const Formatting::RowClass& item : std::as_const(Stock::ALL))
        again << rowRecord(item);
    Stock::ALL.clear();
    return compare("Stock.xml", kept.join(QStringLiteral("\n--\n")), again.join(QStringLiteral("\n--\n")));
}

QString checkupList(QByteArrayView file) {
    if (!put(Checkup::getCheckupFile(), file)) return QStringLiteral("Checkup.xml could not be put");
    Checkup::ReadCheckupXML(silenced());
    QStringList first;
    for (const Checkup::CheckupClass& item : std::as_const(Checkup::ALL))
        first << checkupRecord({XmlDocument::holdableText(item.Default), XmlDocument::holdableText(item.Use),
                                XmlDocument::holdableText(item.Name), XmlDocument::holdableText(item.RegEx)});
    if (!Checkup::SaveCheckupXML(silenced()))
        return QStringLiteral("Checkup.xml: what was read could not be written");
    Checkup::ReadCheckupXML(silenced());
    QStringList again;
    for (const Checkup::CheckupClass& item : std::as_const(Checkup::ALL))
        again << checkupRecord(item);
    Checkup::ALL.clear();
    return compare("Checkup.xml", first.join(QStringLiteral("\n--\n")), again.join(QStringLiteral("\n--\n")));
}

QString checkupSingle(const DataFolder& folder, QByteArrayView file) {
    const QString path = folder.exchangeFile("Fuzz.duzezi");
    const QString copy = folder.exchangeFile("Copy.duzezi");
    if (!put(path, file)) return QStringLiteral(".duzezi could not be put");
    const std::optional<Checkup::CheckupClass> item = Checkup::readExchangeFile(silenced(), path);
    // A file the reader refuses passes; only an accepted item must survive a write and a read
    // back.
    if (!item) return {};
    if (!Checkup::writeExchangeFile(silenced(), *item, copy))
        return QStringLiteral(".duzezi: what was read could not be written");
    const std::optional<Checkup::CheckupClass> again = Checkup::readExchangeFile(silenced(), copy);
    // As with a theme, a failed re-read compares against an empty string, which a four-line record
    // never equals.
    return compare(".duzezi", checkupRecord(*item), again ? checkupRecord(*again) : QString());
}

QString windowGroups(QByteArrayView file) {
    if (!put(RegisterFrame::getFile(), file)) return QStringLiteral("RegisterFrame.xml could not be put");
    const QList<RegisterFrame::WindowGroupPtr> groups = RegisterFrame::ReadFile(silenced());
    QList<RegisterFrame::WindowGroupPtr> written;
    for (const RegisterFrame::WindowGroupPtr& group : groups) {
        // The expected side works on copies, so the groups handed to SaveFile keep their texts as
        // read.
        auto copy = std::make_shared<RegisterFrame::WindowGroupClass>(*group);
        // Only Name, Kind and Visible go through holdableText; the coordinates are compared
        // through realText as they stand.
        copy->Name = XmlDocument::holdableText(copy->Name);
        for (RegisterFrame::FrameClass& frame : copy->Frames) {
            frame.Kind = XmlDocument::holdableText(frame.Kind);
            frame.Visible = XmlDocument::holdableText(frame.Visible);
        }
        written << copy;
    }
    if (!RegisterFrame::SaveFile(silenced(), groups))
        return QStringLiteral("RegisterFrame.xml: what was read could not be written");
    // The reread list comes straight from ReadFile rather than from a global.
    return compare("RegisterFrame.xml", groupRecords(written),
                   groupRecords(RegisterFrame::ReadFile(silenced())));
}

QString oldUserSet(QByteArrayView file) {
    const QString folder = forOldUserSet::oldUserSetFolder();
    // The import reads from the old user-set folder, so the input is written there under a fixed
    // name.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !put(folder + QStringLiteral("/Fuzz.vornset"), file))
        return QStringLiteral(".vornset could not be put");
    // Cleared first, so the only sets expected are the ones this import adds.
    Formatting::ALL.clear();
    forOldUserSet::ImportOldUserSet(silenced(), nullptr);
    QList<Formatting::SetPtr> written;
    for (const Formatting::SetPtr& set : std::as_const(Formatting::ALL))
        written << asWritten(*set);
    // The import has saved Formatting.xml: what it holds is what the next launch reads.
    Formatting::ALL.clear();
    Formatting::ReadFormattingXML(silenced());
    const QString broke = compare(".vornset", setRecords(written), setRecords(Formatting::ALL));
    Formatting::ALL.clear();
    return broke;
}

// The panel's state as read, and as the panel writes it back: the set's id and its rows that have
// a kind; no such row is no state.
QString recentRecord(const std::optional<FormatPanelRows::RecentState>& state, bool asWrittenBack) {
    // No state gives an empty record, and so does a state whose rows all lack a kind once written
    // back, since out then holds only the id and its size stays 1.
    if (!state) return {};
    QStringList out{asWrittenBack ? XmlDocument::holdableText(state->id) : state->id};
    for (const Formatting::RowClass& row : state->rows) {
        if (asWrittenBack && row.kind.isEmpty()) continue;
        out << rowRecord(asWrittenBack ? asWritten(Formatting::SetClass{{}, {row}, {}})->arrRow.first()
                                       : row);
    }
    return out.size() > 1 ? out.join(QLatin1Char('\n')) : QString();
}

QString recentFormatting(QByteArrayView file) {
    if (!put(Formatting::getRecentFormattingFile(), file))
        return QStringLiteral("RecentFormatting.xml could not be put");
    const std::optional<FormatPanelRows::RecentState> state = FormatPanelRows::readRecentState(silenced());
    // A file in which the reader finds no state passes.
    if (!state) return {};
    Formatting::SetClass shown;
    // shown carries only the id; the rows go to the save as a separate argument.
    shown.id = state->id;
    if (!Formatting::saveRecentFormattingSet(silenced(), &shown, state->rows))
        return QStringLiteral("RecentFormatting.xml: what was read could not be written");
    // The expected side applies the write-back rules to what was read; the reread state is taken
    // as it comes.
    return compare("RecentFormatting.xml", recentRecord(state, true),
                   recentRecord(FormatPanelRows::readRecentState(silenced()), false));
}

// An exported set read, written again and read back: the same set, its texts as the writer keeps
// them; a file the import ignores (no set with rows) is nothing to write.
QString setExchange(const DataFolder& folder, QByteArrayView file) {
    const QString path = folder.exchangeFile("Fuzz.set");
    const QString copy = folder.exchangeFile("Copy.set");
    if (!put(path, file)) return QStringLiteral(".set could not be put");
    const Formatting::SetPtr set = SetExchange::readSetFile(silenced(), path);
    if (!set) return {};
    // A set that the read accepts must have rows, so an empty one is itself a failure.
    if (set->arrRow.isEmpty()) return QStringLiteral(".set: a set without rows was read");
    if (!SetExchange::writeSetFile(silenced(), *set, copy))
        return QStringLiteral(".set: what was read could not be written");
    const Formatting::SetPtr again = SetExchange::readSetFile(silenced(), copy);
    const QString broke =
        compare(".set", setRecords({asWritten(*set)}), again ? setRecords({again}) : QString());
    if (!broke.isEmpty()) return broke;
    // Imported beside a set with the file's id, whatever that id is, the set gets another.
    const Formatting::SetPtr imported = SetExchange::importSetFile(silenced(), path, {set->id});
    if (!imported || imported->id.compare(set->id, Qt::CaseInsensitive) == 0)
        return QStringLiteral(".set: the import kept an id that was taken");
    return {};
}

// The bytes as ICU's UTF-8 converter reads them: one U+FFFD for each maximal subpart of an
// ill-formed sequence, as the Unicode Standard recommends.
QString utf8ByIcu(QByteArrayView bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("UTF-8", &status),
                                                                       &ucnv_close);
    // One unit more than there are bytes: a UTF-8 byte never gives more than one UTF-16 unit, so
    // the output always fits, and the spare leaves room for the terminating NUL that ucnv_toUChars
    // writes when there is space.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         int32_t(text.size()), bytes.data(), int32_t(bytes.size()), &status);
    // A failure to open the converter or to convert gives a fixed marker text in place of a
    // reading.
    if (U_FAILURE(status)) return QStringLiteral("(ICU failed)");
    // length is the count of units written, which drops the spare unit.
    text.truncate(length);
    return text;
}

// Another program's text: UTF-8 as ICU reads it; COMPOUND_TEXT, its characters read by a reader
// that knows ASCII and Latin-1 alone and refuses every other set, well formed and never longer
// than its bytes.
QString checkPasted(QByteArrayView data) {
    const QString utf8 = PastedText::decode(data, XTextForm::Form::Utf8);
    if (utf8 != utf8ByIcu(data)) return QStringLiteral("pasted UTF-8 differs from ICU's reading");
    // A stretch holding an escape byte is refused; any other is read as Latin-1, one unit for each
    // byte.
    const PastedText::CompoundTextReader latin1 = [](QByteArrayView stretch) -> std::optional<QString> {
        if (stretch.contains('\x1b')) return std::nullopt;
        return QString::fromLatin1(stretch);
    };
    const QString compound = PastedText::decode(data, XTextForm::Form::CompoundText, latin1);
    if (!Codecs::isWellFormed(compound)) return QStringLiteral("pasted COMPOUND_TEXT is ill-formed UTF-16");
    // Latin-1 gives one unit a byte, so a result longer than the input would hold units that came
    // from no byte.
    if (compound.size() > data.size()) return QStringLiteral("pasted COMPOUND_TEXT is longer than its bytes");
    return {};
}

} // namespace

QString codecs(QByteArrayView data) {
    QString broke;
    // Every check runs and note keeps only the first message, so later decoders are still
    // exercised after an earlier one fails.
    const auto note = [&](const QString& what) {
        if (broke.isEmpty() && !what.isEmpty()) broke = what;
    };

    const std::optional<QString> utf8 = Codecs::decodeUTF8(data);
    note(checkDecoded("UTF-8", utf8));
    // Only an accepted decode must give back exactly the input bytes.
    if (utf8 && utf8->toUtf8() != data) note(QStringLiteral("UTF-8 did not encode back to its bytes"));

    for (const bool big : {false, true}) {
        const std::optional<QString> utf16 = Codecs::decodeUTF16(data, big);
        note(checkDecoded(big ? "UTF-16BE" : "UTF-16LE", utf16));
        if (!utf16) continue;
        const QByteArrayView mark = big ? QByteArrayView("\xFE\xFF", 2) : QByteArrayView("\xFF\xFE", 2);
        // The comparison drops a leading mark of this byte order, so encodeUTF16's output is
        // expected without one.
        const QByteArrayView body = data.startsWith(mark) ? data.sliced(2) : data;
        const std::optional<QByteArray> back = Codecs::encodeUTF16(*utf16, big);
        if (!back || *back != body) note(QStringLiteral("UTF-16 did not encode back to its bytes"));
    }

    // Latin-1 turns each byte into one unit, so the ASCII encoder must accept exactly when every
    // byte is below 0x80 and must then give the same bytes.
    bool ascii = true;
    for (const char byte : data)
        ascii = ascii && quint8(byte) < 0x80;
    const std::optional<QByteArray> asciiBack = Codecs::encodeASCII(QString::fromLatin1(data));
    if (ascii != asciiBack.has_value() || (asciiBack && *asciiBack != data))
        note(QStringLiteral("ASCII refused or changed plain ASCII"));

    const std::optional<QString> cp932 = Codecs::decodeCP932(data);
    note(checkDecoded("CP932", cp932));
    if (cp932) {
        // cp932DecodesTo is a second check of a decoding and must agree with decodeCP932.
        if (!Codecs::cp932DecodesTo(data, *cp932)) note(QStringLiteral("CP932 decode and its test disagree"));
        // Duplicate codes re-encode to Perl's pick, which must decode to the same text.
        const std::optional<QByteArray> back = Codecs::encodeCP932(*cp932);
        if (!back || Codecs::decodeCP932(*back) != cp932) note(QStringLiteral("CP932 did not round-trip"));
    }

    const std::optional<QString> mac = Codecs::decodeMacJapanese(data);
    note(checkDecoded("MacJapanese", mac));
    if (mac) {
        if (!Codecs::macJapaneseDecodesTo(data, *mac))
            note(QStringLiteral("MacJapanese decode and its test disagree"));
        const std::optional<QByteArray> back = Codecs::encodeMacJapanese(*mac);
        if (!back || Codecs::decodeMacJapanese(*back) != mac)
            note(QStringLiteral("MacJapanese did not round-trip"));
    }

    // A mark must be detected exactly when the bytes begin with one of the four marks listed
    // below.
    const EncodingID bom = TextGuess::DetectBOMInBytes(data);
    const bool hasMark = data.startsWith("\xEF\xBB\xBF") || data.startsWith(QByteArrayView("\xFF\xFE", 2)) ||
                         data.startsWith(QByteArrayView("\xFE\xFF", 2)) ||
                         data.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
    if ((bom != EncodingID::NotDetermined) != hasMark) note(QStringLiteral("byte-order mark misread"));
    note(checkPasted(data));
    return broke;
}

QString controlChars(QByteArrayView data) {
    const QString text = QString::fromUtf8(data);
    // Decoding any text, whether or not it holds the marker, must still give well-formed UTF-16.
    const QString decoded = Formatting::ControlCharDecode(text);
    if (!Codecs::isWellFormed(decoded)) return QStringLiteral("decoding made ill-formed UTF-16");
    const QString encoded = Formatting::ControlCharEncode(text);
    // The round trip is required only of texts that do not already hold the marker sequence tested
    // here.
    if (!text.contains(QStringLiteral("<#\u2613")) && Formatting::ControlCharDecode(encoded) != text)
        return QStringLiteral("decode(encode(text)) is not the text");
    return {};
}

QString replaceAll(QByteArrayView data) {
    const Pieces p = cut(data);
    PcreOptions options;
    // Bit 0 of the first byte turns caseless matching on; bit 1 turns multiline matching off.
    options.caseless = p.flags & 1;
    options.multiline = !(p.flags & 2);
    // A small budget: a pattern that backtracks without end must stop, not hang the run.
    PcreBudget::setAllowance(PcreAllowance{std::chrono::milliseconds(20), 64});
    const QString result = forRegExMBSGeneral::ReplaceAllWithOptions(p.c, p.a, p.b, options, silenced());
    // The default allowance is set back after the call, so targets that follow are not held to the
    // small budget.
    PcreBudget::setAllowance(PcreAllowance{});
    if (!Codecs::isWellFormed(result)) return QStringLiteral("replace-all made ill-formed UTF-16");
    return {};
}

QString dataFiles(QByteArrayView data) {
    // Static, so the folder is made once per process and removed when the process ends.
    static DataFolder folder;
    // An empty input has no selector byte and passes.
    if (data.isEmpty()) return {};
    // Only the low four bits pick a reader; a value with no reader goes on to the final return and
    // passes.
    const quint8 selector = quint8(data[0]) & 0x0F;
    const QByteArrayView file = data.sliced(1);
    folder.reset();
    switch (DataFileReader(selector)) {
    case DataFileReader::ThemeList:
        return themeList(file);
    case DataFileReader::ThemeSingle:
        return themeSingle(folder, file);
    case DataFileReader::Mapping:
        return mapping(file);
    case DataFileReader::FormattingSets:
        return formattingSets(file);
    case DataFileReader::CharClasses:
        return charClasses(file);
    case DataFileReader::Stock:
        return stock(file);
    case DataFileReader::CheckupList:
        return checkupList(file);
    case DataFileReader::CheckupSingle:
        return checkupSingle(folder, file);
    case DataFileReader::WindowGroups:
        return windowGroups(file);
    case DataFileReader::OldUserSet:
        return oldUserSet(file);
    case DataFileReader::RecentFormatting:
        return recentFormatting(file);
    case DataFileReader::SetExchange:
        return setExchange(folder, file);
    case DataFileReader::Count:
        break;
    }
    return {}; // selectors left for readers still to come
}

} // namespace FuzzTargets
