// What opening refuses or stops on before it can lose a file or the program: files too large for
// the memory available, names that are not valid UTF-8, files that tell no size, a guess that
// cannot run perl or that the user cancels, a reading that the user cancels.
#include "fileio/OpenFile.h"
#include "fileio/TextFileRead.h"
#include "fileio/TextGuess.h"
#include "fileio/ui/GuessProgress.h"
#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/PerlProcess.h"

#include "OpenFileTestHost.h"
#include "ShownLongWork.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The memory figure for the test's length only: opening then takes files up to `largest` bytes.
struct SmallMemory {
    explicit SmallMemory(qint64 largest) {
        TextFileRead::setAvailableMemoryForTesting(largest * TextFileRead::kMemoryPerFileByte);
    }
    ~SmallMemory() { TextFileRead::setAvailableMemoryForTesting(-1); }
};

// A file of `size` bytes that takes no room on disk: text at the start, then a hole.
QString sparseFile(const QString& path, qint64 size) {
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("text at the start\n");
    EXPECT_TRUE(out.resize(size));
    return path;
}

// The figures below follow the documented rule by hand: opening takes 3 bytes per byte of the file
// and 6 per line.
TEST(OpenFileLimits, TheMemoryNeededDecidesTheLargestFile) {
    TextFileRead::setAvailableMemoryForTesting(60 * kMiB);
    EXPECT_EQ(TextFileRead::largestOpenableSize(), 20 * kMiB);
    TextFileRead::setAvailableMemoryForTesting(-1);
    // The machine's own figure: something is available, and a small file always fits.
    EXPECT_GT(TextFileRead::availableMemory(), 0);
    EXPECT_GT(TextFileRead::largestOpenableSize(), kMiB);
}

TEST(OpenFileLimits, AFileTooLargeForTheMemoryIsRefusedBeforeItIsRead) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    const QString folder = tovtest::freshFolder(QStringLiteral("too-large"));
    const QString huge = sparseFile(folder + u"/huge.txt", 10 * 1024 * kMiB);
    const QString fits = folder + u"/fits.txt";
    ASSERT_TRUE(tovtest::writeFile(fits, QByteArray(1000, 'a')));
    const SmallMemory memory(1000);

    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = EncodingID::UTF8;
    tovtest::RecordingAlertSink alerts;
    host.open(huge);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral("The document “huge.txt” (10.0 GiB) is too large to open."));
    // 10 GiB need 30 GiB; the memory available takes 1000 bytes, 3000 bytes.
    EXPECT_EQ(alerts.alerts[0].explanation,
              QStringLiteral("Opening it needs about 30.0 GiB of memory; 2.9 KiB is available."));
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_EQ(detector.calls(), 0); // nothing of it was read, not even its first bytes
    EXPECT_FALSE(host.fc);

    // One byte more than the limit is refused, the limit itself opens.
    ASSERT_TRUE(QFile::resize(fits, 1001));
    host.open(fits);
    EXPECT_EQ(alerts.alerts.size(), 2);
    ASSERT_TRUE(QFile::resize(fits, 1000));
    host.open(fits);
    EXPECT_EQ(alerts.alerts.size(), 2);
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.shown[0].text, QString(1000, u'a'));

    // The Japanese alert names the file and its size too.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    host.open(huge);
    ASSERT_EQ(alerts.alerts.size(), 3);
    EXPECT_EQ(alerts.alerts[2].message,
              QStringLiteral("書類 “huge.txt”（10.0 GiB）は大きすぎるため開けません。"));
    EXPECT_TRUE(alerts.alerts[2].explanation.contains(QStringLiteral("2.9 KiB")));
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}

// A file within the size limit whose lines would take more than the memory available: the readers
// count its line breaks and refuse it.
TEST(OpenFileLimits, LinesCountInTheMemoryNeeded) {
    constexpr qsizetype kMiB = 1024 * 1024;
    // The memory each needs: 3 bytes per byte and 6 per line.
    const struct {
        QByteArray bytes;
        qint64 lines;
        qint64 needed;
    } cases[] = {
        {"a\nb\n", 2, 24},
        {"a\r\nb", 1, 18},
        {"a\rb\r", 2, 24},
        {"\r\r\n\n", 3, 30},
        {"no break", 0, 24},
        {"\r", 1, 9},
        // Large files are counted a MiB at a time: a CR LF, a lone CR and a CR at the end where one
        // MiB ends and the next begins.
        {QByteArray(kMiB - 1, 'a') + "\r\nb", 1, 3 * kMiB + 12},
        {QByteArray(kMiB - 1, 'a') + "\rb\n", 2, 3 * kMiB + 18},
        {QByteArray(2 * kMiB - 1, 'a') + "\r", 1, 6 * kMiB + 6},
        {QByteArray(3 * kMiB + 5, '\n'), 3 * kMiB + 5, 27 * kMiB + 45},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("lines"));
    for (const auto& c : cases) {
        const QString path = folder + u"/f.txt";
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        const qint64 needed = c.needed;
        EXPECT_EQ(TextFileRead::memoryToOpen(c.bytes.size(), c.lines), needed) << c.lines;
        TextFileRead::setAvailableMemoryForTesting(needed);
        EXPECT_EQ(TextFileRead::ReadUTF8(path).status, TextFileRead::ReadStatus::OK) << c.lines;
        TextFileRead::setAvailableMemoryForTesting(needed - 1);
        const TextFileRead::ReadResult read = TextFileRead::ReadCP932(path);
        EXPECT_EQ(read.status, TextFileRead::ReadStatus::TooLarge) << c.lines;
        EXPECT_EQ(read.memoryNeeded, needed) << c.lines;
        EXPECT_EQ(read.size, c.bytes.size()) << c.lines;
    }
    TextFileRead::setAvailableMemoryForTesting(-1);

    // Opening such a file: the alert gives what its lines would take, 3000 bytes and 6000 for its
    // lines.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    const QString breaks = folder + u"/breaks.txt";
    ASSERT_TRUE(tovtest::writeFile(breaks, QByteArray(1000, '\n')));
    const SmallMemory memory(1000);
    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = EncodingID::UTF8;
    tovtest::RecordingAlertSink alerts;
    host.open(breaks);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral("The document “breaks.txt” (1000 bytes) is too large to open."));
    EXPECT_TRUE(
        alerts.alerts[0].explanation.startsWith(QStringLiteral("Opening it needs about 8.8 KiB of memory")))
        << alerts.alerts[0].explanation.toStdString();
    EXPECT_TRUE(host.shown.isEmpty());
}

// The readers measure a file that tells no size while they read it, and keep nothing past the limit.
TEST(OpenFileLimits, ReadersStopAtTheLimitOnFilesThatTellNoSize) {
    ASSERT_EQ(QFileInfo(QStringLiteral("/proc/self/status")).size(), 0);
    const SmallMemory memory(16);
    const TextFileRead::ReadResult read = TextFileRead::ReadUTF8(QStringLiteral("/proc/self/status"));
    EXPECT_EQ(read.status, TextFileRead::ReadStatus::TooLarge);
    EXPECT_TRUE(read.text.isEmpty());
}

// A window that cannot get the memory for the text: the opening ends with the alert, and the
// program goes on.
class ExhaustedHost : public tovtest::FakeOpenFileHost {
public:
    void OpenFileEnd(OpenedText) override { throw std::bad_alloc(); }
};

TEST(OpenFileLimits, RunningOutOfMemoryEndsTheOpeningNotTheProgram) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    const QString file = tovtest::freshFolder(QStringLiteral("exhausted")) + u"/big.txt";
    ASSERT_TRUE(tovtest::writeFile(file, "some text\n"));
    ExhaustedHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = EncodingID::UTF8;
    tovtest::RecordingAlertSink alerts;
    EXPECT_NO_THROW(host.open(file));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral("The document “big.txt” (10 bytes) is too large to open."));
}

// Files of /proc tell the size 0 and hold text: they open with their text.
TEST(OpenFileLimits, AFileThatTellsNoSizeOpensWithItsText) {
    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = EncodingID::ASCII;
    tovtest::RecordingAlertSink alerts;
    host.open(QStringLiteral("/proc/self/status"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_TRUE(host.shown[0].text.startsWith(QStringLiteral("Name:\t")))
        << host.shown[0].text.left(40).toStdString();
    EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("\nPid:\t")));
    EXPECT_EQ(host.shown[0].fc->useEncodingID, EncodingID::ASCII);
    EXPECT_EQ(detector.guessCalls, 1);

    // A file that is really empty still opens at once, without detection.
    const QString empty = tovtest::freshFolder(QStringLiteral("empty")) + u"/empty.txt";
    ASSERT_TRUE(tovtest::writeFile(empty, QByteArray()));
    host.open(empty);
    ASSERT_EQ(host.shown.size(), 2);
    EXPECT_TRUE(host.shown[1].text.isEmpty());
    EXPECT_EQ(detector.calls(), 3);
}

TEST(OpenFileLimits, ANameThatIsNotUtf8IsRefusedAndItsLookAlikeNeverTouched) {
    const tovtest::LookAlikeNames names(QStringLiteral("names"));
    ASSERT_EQ(names.text, QFile::decodeName(names.valid));
    ASSERT_TRUE(tovtest::writeRawNamedFile(names.invalid, "the file asked for\n"));

    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = EncodingID::UTF8;
    tovtest::RecordingAlertSink alerts;
    Localization::setInterfaceLanguage(QStringLiteral("en"));

    // Alone: the text names no file there, yet it is the name of one that cannot be reached.
    EXPECT_TRUE(OpenFile::mayNameAnUndecodableFile(names.text));
    host.open(names.text);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("cannot be opened")));

    // Beside its look-alike: the look-alike is not opened in its place.
    ASSERT_TRUE(tovtest::writeRawNamedFile(names.valid, "another file\n"));
    host.open(names.text);
    EXPECT_EQ(alerts.alerts.size(), 2);
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_EQ(detector.calls(), 0);
    EXPECT_FALSE(host.fc);

    // The look-alike alone is a file like any other, and so is every name without U+FFFD.
    ASSERT_EQ(::unlink(names.invalid.constData()), 0);
    EXPECT_FALSE(OpenFile::mayNameAnUndecodableFile(names.text));
    host.open(names.text);
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("another file\n"));
    EXPECT_FALSE(OpenFile::mayNameAnUndecodableFile(names.folder + u"/plain.txt"));
}

TEST(OpenFileLimits, AFolderNameThatIsNotUtf8IsRefusedToo) {
    const QString folder = tovtest::freshFolder(QStringLiteral("folders"));
    const QByteArray invalid = QFile::encodeName(folder) + "/dir\xFF";
    const QByteArray valid = QFile::encodeName(folder) + "/dir\xEF\xBF\xBD";
    ASSERT_EQ(::mkdir(invalid.constData(), 0700), 0);
    ASSERT_EQ(::mkdir(valid.constData(), 0700), 0);
    ASSERT_TRUE(tovtest::writeRawNamedFile(invalid + "/a.txt", "asked for\n"));
    ASSERT_TRUE(tovtest::writeRawNamedFile(valid + "/a.txt", "look-alike\n"));
    const QString text = QFile::decodeName(invalid + "/a.txt");
    EXPECT_TRUE(OpenFile::mayNameAnUndecodableFile(text));

    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    tovtest::RecordingAlertSink alerts;
    host.open(text);
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(host.shown.isEmpty());
}

// A `perl` of the test's own in a folder put first on PATH.
class FakePerl : public testing::Test {
protected:
    void SetUp() override {
        path_ = qgetenv("PATH");
        bin_ = tovtest::freshFolder(QStringLiteral("fakebin"));
        file = tovtest::freshFolder(QStringLiteral("doc")) + u"/doc.txt";
        ASSERT_TRUE(tovtest::writeFile(file, "plain text\n"));
        Localization::setInterfaceLanguage(QStringLiteral("en"));
    }
    void TearDown() override { qputenv("PATH", path_); }
    // A perl that sleeps until it is killed.
    void useSlowPerl() {
        const QString perl = bin_ + u"/perl";
        ASSERT_TRUE(tovtest::writeFile(perl, "#!/bin/sh\nexec /bin/sleep 60\n"));
        ASSERT_TRUE(QFile::setPermissions(perl, QFile::ReadOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(bin_));
    }
    void useNoPerl() { qputenv("PATH", QFile::encodeName(bin_)); }

    QString file;

private:
    QByteArray path_;
    QString bin_;
};

TEST_F(FakePerl, WithoutPerlTheAlertSaysSo) {
    useNoPerl();
    tovtest::FakeOpenFileHost host;
    tovtest::RecordingAlertSink alerts;
    host.open(file);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral("The encoding of the document “doc.txt” cannot be guessed: "
                             "the program “perl” was not found."));
    EXPECT_EQ(alerts.alerts[0].explanation,
              QStringLiteral("Install perl, or choose the encoding in the Open panel."));
    EXPECT_TRUE(host.shown.isEmpty());
}

// Cancels the run in progress the first time it is asked to wait, as it is while perl works.
class CancelAtOnce : public PerlProcess::Monitor {
public:
    void started(const PerlProcess::Request& request) override {
        ++starts;
        subject = request.subject;
    }
    void waiting() override {
        ++waitsWhileRunning;
        Q_EMIT cancelRequested();
    }
    void ended() override { ++ends; }
    int starts = 0, ends = 0, waitsWhileRunning = 0;
    QString subject;
};

TEST_F(FakePerl, ACancelledGuessEndsTheOpeningQuietly) {
    useSlowPerl();
    CancelAtOnce monitor;
    tovtest::FakeOpenFileHost host;
    host.detector = OpenFile::defaultDetector(&monitor);
    tovtest::RecordingAlertSink alerts;
    host.open(file);
    EXPECT_EQ(monitor.waitsWhileRunning, 1);
    EXPECT_EQ(monitor.starts, 1); // no further script runs
    EXPECT_EQ(monitor.ends, 1);
    EXPECT_EQ(monitor.subject, file);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(host.shown.isEmpty());
}

// The program's side of a guess as the user meets it: the guess as long work, its window due at
// once, and what the opening shows.
struct GuessDesk {
    GuessDesk() {
        LongWork::setShowAfterMs(0);
        LongWork::setPumpIntervalMs(1);
        host.detector = OpenFile::defaultDetector(&progress);
    }
    ~GuessDesk() {
        longWork.setPumpHook({});
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
    }
    tovtest::ShownLongWork longWork;
    GuessProgress progress;
    tovtest::FakeOpenFileHost host;
    tovtest::RecordingAlertSink alerts;
};

// The opening's own window, due at once here too, may come first: the user cancels the guess.
bool isGuessWindow(QWidget* window) {
    return LongWorkHost::nameShown(window).startsWith(QStringLiteral("Guessing"));
}

// The progress window, shown once a script has run a while, names the file; no key presses its
// Cancel, the mouse does and ends the opening. Keys typed meanwhile are dropped: none reaches its
// window afterwards.
TEST_F(FakePerl, TheProgressWindowCancelsAndTypingIsDropped) {
    useSlowPerl();
    GuessDesk desk;
    QLineEdit editor;
    editor.show();
    QString label, typedDuring;
    bool cancelledByKeys = true;
    int clicks = 0;
    desk.longWork.setPumpHook([&] {
        QWidget* window = LongWorkHost::progressWindow();
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        if (!cancel || clicks > 0 || !isGuessWindow(window)) return;
        label = LongWorkHost::nameShown(window);
        QTest::keyClicks(&editor, QStringLiteral("k "));
        QTest::keyClick(cancel, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_Space);
        cancelledByKeys = LongWork::current()->cancelled();
        typedDuring = editor.text();
        ++clicks;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    desk.host.open(file);
    QCoreApplication::processEvents();

    EXPECT_EQ(label, QStringLiteral("Guessing the encoding of “doc.txt”…"));
    EXPECT_FALSE(cancelledByKeys);
    EXPECT_EQ(typedDuring, QString());
    EXPECT_EQ(editor.text(), QString());
    EXPECT_TRUE(desk.alerts.alerts.isEmpty());
    EXPECT_TRUE(desk.host.shown.isEmpty());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
}

// A file opened while another one's guess runs has a window of its own; each Cancel ends its own
// guess, and no window stays once its guess ended.
TEST_F(FakePerl, TwoGuessesHaveAWindowEachAndLeaveNone) {
    useSlowPerl();
    const QString second = QFileInfo(file).path() + u"/second.txt";
    ASSERT_TRUE(tovtest::writeFile(second, "more text\n"));
    GuessDesk desk;

    int step = 0;
    QStringList labels;
    QWidget* first = nullptr;
    QWidget* afterSecond = nullptr;
    desk.longWork.setPumpHook([&] {
        QWidget* window = LongWorkHost::progressWindow();
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        if (!cancel || !isGuessWindow(window)) return;
        if (step == 0) {
            step = 1;
            first = window;
            labels << LongWorkHost::nameShown(window);
            desk.host.open(second); // its guess runs within this one's
            afterSecond = LongWorkHost::progressWindow();
            step = 3;
            QTest::mouseClick(LongWorkHost::cancelButton(afterSecond), Qt::LeftButton);
        } else if (step == 1) {
            step = 2;
            labels << LongWorkHost::nameShown(window);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    desk.host.open(file);

    EXPECT_EQ(labels, (QStringList{QStringLiteral("Guessing the encoding of “doc.txt”…"),
                                   QStringLiteral("Guessing the encoding of “second.txt”…")}));
    EXPECT_EQ(afterSecond, first);
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(desk.alerts.alerts.isEmpty());
    EXPECT_TRUE(desk.host.shown.isEmpty());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->findChild<QPushButton*>(QStringLiteral("LongWorkCancel")));
}

// Records whether the opening could still be cancelled when its text went to a window.
struct EndRecordingHost : tovtest::FakeOpenFileHost {
    void OpenFileEnd(OpenedText opened) override {
        cancellableAtTheEnd = LongWork::current() && LongWork::current()->cancellable();
        FakeOpenFileHost::OpenFileEnd(std::move(opened));
    }
    bool cancellableAtTheEnd = true;
};

// The opening as long work that the user may cancel while the file is read, with the mouse on its
// window's Cancel or with Escape, whichever reader reads it: nothing is shown and no alert comes.
// Once the text goes to a window the opening can no longer be cancelled.
TEST(OpenFileLimits, CancelOrEscapeWhileReadingEndsTheOpening) {
    using Host = EndRecordingHost;
    const struct {
        const char* name;
        EncodingID encoding;
        qint64 size;
        bool parallel;
        bool escape;
    } cases[] = {
        {"utf8 small", EncodingID::UTF8, 1024, true, false},
        {"utf8 in parts", EncodingID::UTF8, 9 * kMiB, true, false},
        {"utf8 in blocks", EncodingID::UTF8, 9 * kMiB, false, false},
        {"cp932 in parts", EncodingID::CP932, 9 * kMiB, true, false},
        {"cp932 in order", EncodingID::CP932, 9 * kMiB, false, false},
        {"utf16 escape", EncodingID::UTF16LE, 1024, true, true},
        {"utf8 in parts escape", EncodingID::UTF8, 9 * kMiB, true, true},
    };
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    LongWork::setShowAfterMs(0);
    LongWork::setPumpIntervalMs(0);
    const QString folder = tovtest::freshFolder(QStringLiteral("cancel"));
    QLineEdit editor; // where Escape is typed
    editor.show();
    tovtest::ShownLongWork longWork;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + u'/' + QString::fromLatin1(c.name) + QStringLiteral(".txt");
        ASSERT_TRUE(tovtest::writeFile(file, QByteArray(qsizetype(c.size), 'a')));
        TextFileRead::setReadInParallelForTesting(c.parallel);
        tovtest::RecordingAlertSink alerts;
        for (const bool stop : {true, false}) {
            Host host;
            tovtest::FixedDetector detector(host);
            detector.bom = c.encoding;
            QString named;
            longWork.setPumpHook([&] {
                QWidget* window = LongWorkHost::progressWindow();
                QPushButton* cancel = LongWorkHost::cancelButton(window);
                if (!stop || !named.isEmpty() || !cancel || !cancel->isEnabled()) return;
                named = LongWorkHost::nameShown(window);
                if (c.escape)
                    QTest::keyClick(&editor, Qt::Key_Escape);
                else
                    QTest::mouseClick(cancel, Qt::LeftButton);
            });
            host.open(file);
            longWork.setPumpHook({});
            if (stop) {
                EXPECT_EQ(named, QStringLiteral("Opening “%1.txt”…").arg(QLatin1String(c.name)));
                EXPECT_TRUE(host.shown.isEmpty());
            } else {
                ASSERT_EQ(host.shown.size(), 1);
                EXPECT_EQ(host.shown[0].text.size(), c.encoding == EncodingID::UTF16LE ? c.size / 2 : c.size);
                EXPECT_FALSE(host.cancellableAtTheEnd);
            }
            EXPECT_TRUE(alerts.alerts.isEmpty());
            EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
        }
    }
    EXPECT_EQ(editor.text(), QString());
    TextFileRead::setReadInParallelForTesting(true);
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);
}

// Whatever road the text takes to its window, a cancel can no longer come once it goes there: the
// window showing it would take the user's Escape or Cancel as accepted and still show the file.
TEST(OpenFileLimits, NoRoadHandsOnATextThatCanStillBeCancelled) {
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
        bool option; // the indented-XML road
    } cases[] = {
        {"empty", "empty.txt", QByteArray(), false},
        {"text", "text.txt", QByteArray("text\n"), false},
        {"indented XML", "doc.xml", QByteArray("<a><b/></a>"), true},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("handed-on"));
    tovtest::RecordingAlertSink alerts;
    tovtest::ShownLongWork longWork;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + u'/' + QLatin1String(c.file);
        ASSERT_TRUE(tovtest::writeFile(file, c.bytes));
        EndRecordingHost host;
        tovtest::FixedDetector detector(host);
        detector.bom = EncodingID::UTF8;
        host.option = c.option;
        host.open(file);
        ASSERT_EQ(host.shown.size(), 1);
        EXPECT_FALSE(host.cancellableAtTheEnd);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

} // namespace
