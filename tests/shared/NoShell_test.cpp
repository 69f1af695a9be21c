// No text from a document, a set or a file name may ever reach a shell: outside programs run with
// an argument list. This scans the program's sources for every road to a shell.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// line is 1-based, or 0 when the file could not be opened; text is the original line, trimmed.
struct Finding {
    QString file;
    int line;
    QString text;
};

// The text with every comment blanked (its line breaks kept): words in a comment run nothing.
QString withoutComments(const QString& text) {
    // Blanks comment characters in a copy, keeping its length and every newline, so line i of the
    // result is line i of the input.
    QString out = text;
    enum { Code, String, Char, Line, Block } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // Past the end, next is a null QChar, so a slash at the very end opens no comment.
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'"') state = String;
            else if (c == u'\'' && !(i > 0 && out[i - 1].isDigit())) state = Char; // not 10'000
            else if (c == u'/' && next == u'/') state = Line;
            else if (c == u'/' && next == u'*') state = Block;
            // Only the opening slash is blanked here; the second character of the opener is
            // blanked on the next pass by the Line or Block case.
            if (state == Line || state == Block) out[i] = u' ';
            break;
        case String:
        case Char:
            // A backslash skips the escaped character, so an escaped quote does not end the
            // literal; a newline also ends one, so an unclosed quote cannot hide the lines after
            // it.
            if (c == u'\\') ++i;
            else if (c == (state == String ? u'"' : u'\'') || c == u'\n') state = Code;
            break;
        case Line:
            if (c == u'\n') state = Code;
            else out[i] = u' ';
            break;
        case Block:
            // Both characters of the closing marker are blanked, and newlines inside the block
            // stay, so later line numbers still hold.
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

std::vector<Finding> scan(const QString& root, const QRegularExpression& road) {
    std::vector<Finding> found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.push_back({path, 0, QStringLiteral("unreadable")});
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        // Both lists split at the same newlines, which withoutComments keeps, so index i names the
        // same line in each.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QStringList code = withoutComments(text).split(QLatin1Char('\n'));
        for (int i = 0; i < code.size(); ++i)
            if (road.match(code[i]).hasMatch()) found.push_back({path, i + 1, lines[i].trimmed()});
    }
    return found;
}

// The lookbehind refuses a name right after a word character, dot, colon or '>', so
// QLocale::system, a.system and mySystem do not match, while a bare name, std:: or a leading ::
// does. \s* lets spaces or tabs sit before the parenthesis. The bare-shell branch needs a closing
// quote right after sh, so "shell" and "sh.xml" do not match.
const QRegularExpression& shellRoads() {
    // The C library's runners (a qualified name only as std:: or ::, so QLocale::system() is none),
    // Qt's command-line runner, and a shell named as a program in a string literal of its own.
    static const QRegularExpression re(QStringLiteral(
        R"((?:(?<![\w.:>])(?:std)?::|(?<![\w.:>])))"
        R"((?:system|popen|wordexp|exec(?:l|lp|le|v|vp|vpe|ve)|fexecve|posix_spawnp?)\s*\()"
        R"(|QProcess::startCommand|startCommand\s*\()"
        R"(|"/bin/(?:ba|da|z|k|c)?sh\b|"/usr/bin/env\b|"(?:/(?:usr/)?bin/)?(?:ba|da|z|k|c|tc|mk|fi|a)?sh")"));
    return re;
}

} // namespace

TEST(NoShell, TheScanSeesEachRoad) {
    const char* roads[] = {
        "system(command);",       "std::system(cmd)",       "FILE* f = popen(c, \"r\");",
        "execl(\"/bin/sh\", x)",  "p.startCommand(text);",  "QProcess::startCommand(t)",
        "run(\"/bin/bash\", {})", "args << \"sh\", \"-c\"", "QStringList{\"/usr/bin/env\"}",
        "p.start(QStringLiteral(\"sh\"), {QStringLiteral(\"-c\"), text});",
        "p.setProgram(\"sh\");",  "QLatin1String(\"bash\")", "u\"zsh\"_s",
        "std::system (cmd);",     "::system(cmd)",          "system\t(cmd)",
        "execvp(file, argv);",    "execv(path, argv)",      "execve(path, argv, env)",
        "::execvp (f, a)",        "posix_spawnp(&pid, f, nullptr, nullptr, a, e)",
        "popen (c, \"r\")",
    };
    for (const char* road : roads)
        EXPECT_TRUE(shellRoads().match(QString::fromUtf8(road)).hasMatch()) << road;
    // In "QLocale::system()" the :: is preceded by 'e' and system by ':', so neither possible
    // start passes the lookbehind.
    const char* harmless[] = {"QLocale::system()", "QLocale::system ()", "fileSystem(x)",
                              "os.system_clock",   "mySystem(x)",        "executable(x)",
                              "p.execute(x)",      "\"shell\"",          "\"shared\"",
                              "\"sh.xml\"",        "\"zsh-theme\"",      "\"fish shell\""};
    for (const char* text : harmless)
        EXPECT_FALSE(shellRoads().match(QString::fromUtf8(text)).hasMatch()) << text;
}

TEST(NoShell, TheScanReadsCodeNotComments) {
    const struct {
        const char* line;
        bool road;
    } lines[] = {
        {"// a file system (of folders)", false},
        {"/* system(cmd) */ int x = 0;", false},
        {"/*", false},
        {"   execvp(file, argv);", false},
        {"*/", false},
        {"const char* s = \"// no comment\"; system(cmd);", true},
        {"const char* s = \"/* no comment\"; execvp(f, a);", true},
        {"auto c = u'\"'; system(c);", true},
        {"int n = 10'000; execvp(f, a);", true},
        {"x = 1; // then p.setProgram(\"sh\");", false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Probe.cpp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto& l : lines) file.write(QByteArray(l.line) + '\n');
    file.close();
    std::vector<int> expected, seen;
    for (int i = 0; i < int(std::size(lines)); ++i)
        if (lines[i].road) expected.push_back(i + 1);
    // The fresh folder holds only Probe.cpp, so the findings come from that file in line order.
    for (const Finding& f : scan(dir.path(), shellRoads())) seen.push_back(f.line);
    EXPECT_EQ(seen, expected);
}

TEST(NoShell, SourcesHoldNoRoadToAShell) {
    const QString root = QStringLiteral(TOVAREL_SOURCE_DIR "/src");
    // Without this check a missing folder would scan nothing and pass.
    ASSERT_TRUE(QDir(root).exists());
    for (const Finding& f : scan(root, shellRoads()))
        ADD_FAILURE() << qPrintable(f.file) << ':' << f.line << ": " << qPrintable(f.text);
}
