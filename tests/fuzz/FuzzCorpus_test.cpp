// Every input kept in the fuzzing corpora (the seeds and each input that once broke a reader)
// goes through the same targets in the normal build, so a fault found once stays mended.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Target {
    const char* folder;
    QString (*run)(QByteArrayView);
};

const Target kTargets[] = {
    {"codecs", FuzzTargets::codecs},
    {"control_chars", FuzzTargets::controlChars},
    {"replace_all", FuzzTargets::replaceAll},
    {"data_files", FuzzTargets::dataFiles},
    {"rows", FuzzTargets::rows},
    {"text_edits", FuzzTargets::textEdits},
};

} // namespace

TEST(FuzzCorpus, EveryKeptInputHoldsEveryProperty) {
    for (const Target& target : kTargets) {
        const QDir folder(QStringLiteral(TOVAREL_SOURCE_DIR "/tests/fuzz/corpus/") +
                          QLatin1String(target.folder));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(names.isEmpty()) << "no seeds for " << target.folder;
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QByteArray bytes = file.readAll();
            EXPECT_EQ(target.run(bytes), QString()) << target.folder << '/' << qPrintable(name);
        }
    }
}
