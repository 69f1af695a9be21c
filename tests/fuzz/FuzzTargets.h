// What each fuzzed reader must hold for any input, shared by the fuzzing harnesses (sanitizer
// build) and by the replay of their corpora in the normal tests. Each target returns an empty
// text when every property held, else what broke.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace FuzzTargets {

// Decoders (UTF-8, UTF-16 in both orders, ASCII, CP932, MacJapanese), the byte-order mark test,
// and the decoding of another program's text (UTF-8 as ICU reads it, and COMPOUND_TEXT's structure).
QString codecs(QByteArrayView data);

// The row fields' control-character escape and its decoding.
QString controlChars(QByteArrayView data);

// Replace-all with pattern, template and subject taken from the input, on a small time budget.
QString replaceAll(QByteArrayView data);

// The readers of the program's data and exchange files, picked by the low four bits of the first
// byte (DataFileReader); the rest of the input is the file, written at the reader's real path in a
// private data folder. What was read must be written and read back as the same records.
enum class DataFileReader : quint8 {
    ThemeList,        // Theme.xml
    ThemeSingle,      // a ".theme" file
    Mapping,          // InvisiblesMapping.xml
    FormattingSets,   // Formatting.xml
    CharClasses,      // CharacterClasses.xml
    Stock,            // Stock.xml
    CheckupList,      // Checkup.xml
    CheckupSingle,    // a ".duzezi" file
    WindowGroups,     // RegisterFrame.xml
    OldUserSet,       // a ".vornset" file, imported into Formatting.xml
    RecentFormatting, // RecentFormatting.xml, the formatting panel's last state
    SetExchange,      // a ".set" file, one exported formatting set
    Count
};
QString dataFiles(QByteArrayView data);

// The text view's row count of a line of mixed scripts in one of the installed fonts, at a width
// (RowsTargets.cpp): where it counts, the rows and row starts of one QTextLayout of the line, and
// where it measures a width, the layout's natural width. The first byte picks the font, its size
// and the tab distance, the next two the width; each byte after is itself where it is printable
// ASCII or a tab, a code point of its low bits and the two bytes after it from 0xF0 on, and else a
// character or string of a table of scripts, marks, brackets, digits and blanks. The view's own font (Noto
// CJK), DejaVu and a Type 1 font; a QGuiApplication on the offscreen platform is made when there is none.
// With TOVAREL_ROWS_FONT set to one of the names in RowsTargets.cpp (HiraKakuProN-W3, DejaVu Sans,
// DejaVu Sans Mono, Nimbus Sans) every input is measured in that font.
QString rows(QByteArrayView data);

// The document's text buffer under a run of edits taken from the input (edits all at once with
// their undo and redo, single replacements, kept texts put back, the difference to another text),
// over a loaded text of a few chunks: after each, its text, pieces and lines are those of a plain
// string edited the same way (EditsTargets.cpp).
QString textEdits(QByteArrayView data);

} // namespace FuzzTargets

// The libFuzzer entry of a harness: runs the target and stops the run, with what broke, when a
// property failed.
#define TOVAREL_FUZZ_TARGET(target)                                                                          \
    extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {                          \
        const QString broke =                                                                                \
            FuzzTargets::target(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));       \
        if (!broke.isEmpty()) {                                                                              \
            fprintf(stderr, "property broken: %s\n", broke.toUtf8().constData());                            \
            abort();                                                                                         \
        }                                                                                                    \
        return 0;                                                                                            \
    }
