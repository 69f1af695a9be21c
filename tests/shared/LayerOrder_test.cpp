// The folders of src/ lean only on the folders below them, and the core (every file outside a ui/
// folder) uses no widget. The table of layers is the design: a change of it is a change of design.
//
// The check reads every include as the compiler does: comments, raw strings and the dead branches
// of #if 0 hold none; "%:" is "#"; a quoted name is looked for beside the including file first and
// then in src/, a name in angle brackets in src/ (which is on the include path) before the system's
// folders; ".." is followed. Nothing outside src/ may be included but the headers of the system and
// the libraries (found in the folders the program's libraries are built with, none of them in this
// repository but the build's generated ones): a header that only the tests need lies in tests/ and
// is included by tests alone. An include the check cannot follow (a computed name, #include_next) is
// a fault of its own. A header of Qt Widgets or of a module built on it (Print Support, SVG Widgets,
// OpenGL Widgets) named from the core is one too: the core library's include path lacks their
// folders, but <QtWidgets/QWidget> or <qt6/QtWidgets/QWidget> still builds there through Qt's root
// folder or the system's, so this check keeps them out. Hidden files count as the build's glob
// takes them, and a symbolic link under src/ is a fault: a file is judged by the folder it lies in.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace {

// From the bottom up. A folder includes its own files and those of the layers below it, never those
// of a higher layer or of another folder on its own layer. src/main.cpp stands above them all and is
// the only file directly in src/.
const std::vector<QStringList> kLayers = {
    {"text"},
    {"shared"},
    {"fileio", "themes"},
    {"clipboard"},
    {"editor"},
    {"controls"},
    {"document"},
    {"formatting"},
    {"find", "checkup", "themepanel"},
    {"formatpanel"},
    {"formatsheets"},
    {"prefswindow", "windowgroups"},
    {"app"},
};

QString sourceDir() {
    return QStringLiteral(TOVAREL_SOURCE_DIR "/src");
}

// The folders of the system's and the libraries' headers and of the build's generated ones, without
// the other folders of this repository.
QStringList headerDirs() {
    static const QStringList dirs = [] {
        auto within = [](const QString& dir, const QString& folder) {
            return dir == folder || dir.startsWith(folder + u'/');
        };
        const QString repository = QDir::cleanPath(QStringLiteral(TOVAREL_SOURCE_DIR));
        const QString build = QDir::cleanPath(QStringLiteral(TOVAREL_BUILD_DIR));
        QStringList found;
        for (const QString& dir : QStringLiteral(TOVAREL_HEADER_DIRS).split(u':', Qt::SkipEmptyParts)) {
            const QString clean = QDir::cleanPath(dir);
            if ((!within(clean, repository) || within(clean, build)) && !found.contains(clean))
                found << clean;
        }
        return found;
    }();
    return dirs;
}

// Whether a header of the system or of a library answers to the name, inside its own folder.
bool isSystemHeader(const QString& name) {
    for (const QString& dir : headerDirs()) {
        const QString path = QDir::cleanPath(dir + u'/' + name);
        if (path.startsWith(dir + u'/') && QFileInfo(path).isFile()) return true;
    }
    return false;
}

// Qt's modules of widgets: Qt Widgets and those built on it. Their folders lie beside Qt Widgets'.
const QStringList kWidgetModules = {"QtWidgets", "QtPrintSupport", "QtSvgWidgets", "QtOpenGLWidgets"};

QStringList widgetModuleDirs() {
    static const QStringList dirs = [] {
        const QDir qtRoot = QFileInfo(QStringLiteral(TOVAREL_QT_WIDGETS_INCLUDE)).dir();
        QStringList found;
        for (const QString& module : kWidgetModules)
            if (const QString dir = QFileInfo(qtRoot.filePath(module)).canonicalFilePath(); !dir.isEmpty())
                found << dir;
        return found;
    }();
    return dirs;
}

// The headers of the widget modules by their bare names (<QWidget>, <QPrinter>), as a module's
// own include folder on the path would find them.
QStringList widgetHeaders() {
    static const QStringList headers = [] {
        QStringList names;
        for (const QString& dir : widgetModuleDirs())
            names << QDir(dir).entryList(QDir::Files);
        return names;
    }();
    return headers;
}

// Whether the name reaches a widget module's header: by the module's folder or a bare name, or by
// any road through the system's and the libraries' folders (<qt6/QtWidgets/QWidget>).
bool isWidgetHeader(const QString& name) {
    const QString header = QDir::cleanPath(name);
    for (const QString& module : kWidgetModules)
        if (header == module || header.startsWith(module + u'/')) return true;
    if (widgetHeaders().contains(header)) return true;
    for (const QString& dir : headerDirs()) {
        const QString path = QFileInfo(dir + u'/' + name).canonicalFilePath();
        if (path.isEmpty()) continue;
        for (const QString& moduleDir : widgetModuleDirs())
            if (path.startsWith(moduleDir + u'/')) return true;
    }
    return false;
}

int layerOf(const QString& folder) {
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (kLayers[i].contains(folder)) return int(i);
    return -1;
}

QString folderOf(const QString& relativePath) {
    const qsizetype slash = relativePath.indexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

bool isWidgetFile(const QString& relativePath) {
    return relativePath.contains(QStringLiteral("/ui/"));
}

bool isMain(const QString& relativePath) {
    return relativePath == u"main.cpp";
}

struct Include {
    QString target; // as written between the quotes or angle brackets, or the whole computed name
    bool quoted;
    bool followed; // false for a computed name and for #include_next, which the check cannot place
};

bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The text as the preprocessor sees its lines: continued lines joined, every comment one space, a
// raw string literal an empty one (its lines hold no directive). Other literals stay, so that a
// quote or a slash in them starts nothing.
QString preprocessorText(QString text) {
    text.replace(QStringLiteral("\\\r\n"), QString()).replace(QStringLiteral("\\\n"), QString());
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            while (i < n && text[i] != u'\n') ++i;
            out += u' ';
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += u' ';
        } else if (c == u'"' && i > 0 && text[i - 1] == u'R' &&
                   (i < 2 || !isIdentifierChar(text[i - 2]) ||
                    QStringView(text).left(i - 1).endsWith(u"u8") || text[i - 2] == u'u' ||
                    text[i - 2] == u'U' || text[i - 2] == u'L')) {
            const qsizetype open = text.indexOf(u'(', i + 1);
            if (open < 0) {
                out += c;
                ++i;
                continue;
            }
            const QString close = u')' + text.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = text.indexOf(close, open + 1);
            i = end < 0 ? n : end + close.size();
            out += QStringLiteral("\"\"");
        } else if (c == u'"') {
            qsizetype j = i + 1;
            while (j < n && text[j] != u'"' && text[j] != u'\n') j += text[j] == u'\\' ? 2 : 1;
            j = qMin(j + 1, n);
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == u'\'') {
            // A character literal ends on its line; a digit separator (10'000) is no literal.
            static const QRegularExpression literal(QStringLiteral(R"('(?:\\[^\n']*|[^\\'\n])')"));
            const auto m = literal.match(QStringView(text).mid(i), 0,
                                         QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
            const qsizetype length = m.hasMatch() ? m.capturedLength() : 1;
            out += QStringView(text).mid(i, length);
            i += length;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The includes of the live lines: a branch of #if 0 (or the #else of #if 1) is dead; a branch whose
// condition depends on a macro may be compiled, so it counts.
std::vector<Include> includesOf(const QString& source) {
    static const QRegularExpression directive(QStringLiteral(R"(^\s*(?:#|%:)\s*(\w+)\s*(.*?)\s*$)"));
    static const QRegularExpression include(QStringLiteral(R"(^([<"])([^>"]*)[>"])"));
    enum class Truth { False, True, Unknown };
    auto truthOf = [](const QString& condition) {
        if (condition == u"0" || condition == u"false") return Truth::False;
        if (condition == u"1" || condition == u"true") return Truth::True;
        return Truth::Unknown;
    };
    struct Branch {
        bool parentLive;
        bool live;
        bool takenForSure; // an earlier branch of this #if is surely compiled
    };
    std::vector<Branch> branches;
    auto live = [&] { return branches.empty() || branches.back().live; };
    std::vector<Include> found;
    for (const QString& line : preprocessorText(source).split(u'\n')) {
        const auto d = directive.match(line);
        if (!d.hasMatch()) continue;
        const QString name = d.captured(1);
        const QString rest = d.captured(2);
        if (name == u"if" || name == u"ifdef" || name == u"ifndef") {
            const Truth truth = name == u"if" ? truthOf(rest) : Truth::Unknown;
            const bool parent = live();
            branches.push_back({parent, parent && truth != Truth::False, truth == Truth::True});
        } else if ((name == u"elif" || name == u"elifdef" || name == u"elifndef") && !branches.empty()) {
            Branch& b = branches.back();
            const Truth truth = name == u"elif" ? truthOf(rest) : Truth::Unknown;
            b.live = b.parentLive && !b.takenForSure && truth != Truth::False;
            b.takenForSure = b.takenForSure || truth == Truth::True;
        } else if (name == u"else" && !branches.empty()) {
            Branch& b = branches.back();
            b.live = b.parentLive && !b.takenForSure;
        } else if (name == u"endif" && !branches.empty()) {
            branches.pop_back();
        } else if ((name == u"include" || name == u"import" || name == u"include_next") && live()) {
            const auto m = include.match(rest);
            if (m.hasMatch())
                found.push_back({m.captured(2), m.captured(1) == u"\"", name != u"include_next"});
            else
                found.push_back({rest, false, false});
        }
    }
    return found;
}

// What breaks the layer order in the tree under root (a src/ folder), one line per finding.
struct Findings {
    QStringList misplaced; // files outside every layer's folder
    QStringList outside;   // includes of what is neither in src/ nor the system's or a library's
    QStringList upward;    // includes against the layer order (up, across, core to widgets)
    QStringList widgets;   // Qt Widgets headers named from the core
};

Findings check(const QString& root) {
    Findings findings;
    const QDir src(root);
    // Every file, the included lists (*.def) with the sources, hidden ones too: the build's glob
    // takes them. A file is judged by the folder it lies in, so none may be a symbolic link: one in
    // a lower folder would carry a higher folder's file (or a folder of them) in.
    QDirIterator it(src.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString from = src.relativeFilePath(path);
        if (info.isSymLink()) {
            findings.misplaced << from + QStringLiteral(" is a symbolic link");
            continue;
        }
        if (info.isDir()) continue;
        const QString fromFolder = folderOf(from);
        if (!isMain(from) && layerOf(fromFolder) < 0)
            findings.misplaced << from + QStringLiteral(" lies in no layer's folder");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            findings.misplaced << from + QStringLiteral(" cannot be read");
            continue;
        }
        const bool core = !isMain(from) && !isWidgetFile(from);
        for (const Include& include : includesOf(QString::fromUtf8(file.readAll()))) {
            QStringList candidates;
            if (include.quoted) candidates << QFileInfo(path).absolutePath() + u'/' + include.target;
            candidates << src.path() + u'/' + include.target;
            QString found;
            for (const QString& candidate : candidates)
                if (QFileInfo(candidate).isFile()) {
                    found = QDir::cleanPath(candidate);
                    break;
                }
            const QString what = from + QStringLiteral(" includes ") + include.target;
            if (!include.followed) {
                findings.outside << what + QStringLiteral(" (an include the check cannot follow)");
                continue;
            }
            if (found.isEmpty()) { // not in src/: it must be the system's or a library's
                if (core && isWidgetHeader(include.target))
                    findings.widgets << what;
                else if (!isSystemHeader(include.target))
                    findings.outside << what +
                                            QStringLiteral(" (no header of src/, the system or a library)");
                continue;
            }
            if (!found.startsWith(src.path() + u'/')) {
                findings.outside << what + QStringLiteral(" (") + found + QStringLiteral(", outside src/)");
                continue;
            }
            if (isMain(from)) continue;
            const QString to = src.relativeFilePath(found);
            const QString toFolder = folderOf(to);
            if (core && isWidgetFile(to))
                findings.upward << what + QStringLiteral(" (the core includes a widget file)");
            else if (toFolder != fromFolder &&
                     (layerOf(toFolder) < 0 || layerOf(toFolder) >= layerOf(fromFolder)))
                findings.upward << what + QStringLiteral(" (") + to + u')';
        }
    }
    return findings;
}

TEST(LayerOrder, EveryFolderOfTheSourcesHasItsLayer) {
    const QStringList folders = QDir(sourceDir()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders)
        EXPECT_GE(layerOf(folder), 0) << folder.toStdString();
    const QStringList misplaced = check(sourceDir()).misplaced;
    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join(u'\n').toStdString();
}

TEST(LayerOrder, NoIncludeRunsUpwardOrAcrossALayer) {
    const QStringList upward = check(sourceDir()).upward;
    EXPECT_TRUE(upward.isEmpty()) << upward.join(u'\n').toStdString();
}

TEST(LayerOrder, NothingOutsideTheSourcesIsIncludedButSystemAndLibraryHeaders) {
    ASSERT_TRUE(isSystemHeader(QStringLiteral("vector")));
    ASSERT_TRUE(isSystemHeader(QStringLiteral("QString")));
    const QStringList outside = check(sourceDir()).outside;
    EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
}

TEST(LayerOrder, TheCoreIncludesNoWidgetHeader) {
    ASSERT_EQ(widgetModuleDirs().size(), kWidgetModules.size());
    ASSERT_TRUE(widgetHeaders().contains(QStringLiteral("QWidget")));
    ASSERT_TRUE(widgetHeaders().contains(QStringLiteral("QPrinter")));
    const QStringList found = check(sourceDir()).widgets;
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Each probe is one file in a small src/ tree of the real folders' names, beside a test folder; the
// check must find a fault in the tree exactly when the probe breaks the order.
TEST(LayerOrder, TheCheckSeesEachBreachAndOnlyThose) {
    const char* tree[] = {"src/main.cpp",        "src/text/Text.h",         "src/text/app/Local.h",
                          "src/shared/Shared.h", "src/editor/Editor.h",     "src/document/ui/Shell.h",
                          "src/find/Find.h",     "src/find/ui/FindPanel.h", "src/checkup/Checkup.h",
                          "src/app/App.h",       "src/app/ui/App.h",        "tests/support/StandIn.h"};
    struct Probe {
        const char* file;
        const char* text;
        bool breach;
        const char* linkTo = nullptr; // the probe is a symbolic link to this path, not a file
    };
    const Probe probes[] = {
        // Upward, across, into widgets, by any spelling the compiler accepts.
        {"find/Probe.cpp", "#include \"app/ui/App.h\"", true},
        {"find/Probe.cpp", "#include <app/ui/App.h>", true},
        {"find/ui/Probe.cpp", "#include \"../../app/ui/App.h\"", true},
        {"find/Probe.cpp", "#include \"../checkup/Checkup.h\"", true},
        {"find/Probe.cpp", "#include \"checkup/Checkup.h\"", true},
        {"text/Probe.cpp", "#include <text/../app/App.h>", true},
        {"find/Probe.cpp", "#include \"ui/FindPanel.h\"", true},
        {"find/Probe.cpp", "#include \"find/ui/FindPanel.h\"", true},
        {"editor/Probe.h", "#include \"../document/ui/Shell.h\"", true},
        {"find/Probe.cpp", "#  include\"app/App.h\"", true},
        {"find/Probe.cpp", "#include \\\n  \"app/App.h\"", true},
        {"find/Probe.cpp", "/* a note */ #include \"app/App.h\"", true},
        {"find/Probe.cpp", "%:include \"app/App.h\"", true},
        {"find/Probe.cpp", " %: include <app/ui/App.h>", true},
        {"find/Probe.cpp", "#import \"app/App.h\"", true},
        {"find/Probe.cpp", "\xEF\xBB\xBF#include \"app/App.h\"", true},
        // Beyond src/: the tests' files by any road, a name nothing answers to, and includes the
        // check cannot follow.
        {"app/ui/Probe.h", "#include \"../../../tests/support/StandIn.h\"", true},
        {"main.cpp", "#include \"../tests/support/StandIn.h\"", true},
        {"text/Probe.cpp", "#include <../tests/support/StandIn.h>", true},
        {"app/ui/Probe.h", "#include \"StandIn.h\"", true},
        {"app/ui/Probe.h", "#include <tests/support/StandIn.h>", true},
        {"find/Probe.cpp", "#include <QtCore/../../../../../../../../../../../../../../etc/passwd>", true},
        {"find/Probe.cpp", "#include_next <app/App.h>", true},
        {"find/Probe.cpp", "#include_next <vector>", true},
        {"find/Probe.cpp", "#define HEADER \"text/Text.h\"\n#include HEADER", true},
        {"find/Probe.cpp", "#include HEADER(Text)", true},
        // Widget headers in the core.
        {"find/Probe.cpp", "#include <QWidget>", true},
        {"find/Probe.cpp", "#include <QtWidgets/QWidget>", true},
        {"find/Probe.h", "#include \"QtWidgets/qwidget.h\"", true},
        {"find/Probe.cpp", "#include <QtWidgets>", true},
        {"find/Probe.cpp", "#include \"QComboBox\"", true},
        {"find/Probe.cpp", "#include <qt6/QtWidgets/QWidget>", true},
        {"find/Probe.cpp", "#include <x86_64-linux-gnu/qt6/QtWidgets/QWidget>", true},
        {"find/Probe.cpp", "#include <QtWidgets/../QtWidgets/QWidget>", true},
        // The other widget modules, by either spelling.
        {"find/Probe.cpp", "#include <QtPrintSupport/QPrinter>", true},
        {"find/Probe.cpp", "#include <QPrinter>", true},
        {"find/Probe.cpp", "#include <QtSvgWidgets/QSvgWidget>", true},
        {"find/Probe.cpp", "#include <QSvgWidget>", true},
        {"find/Probe.cpp", "#include <QtOpenGLWidgets/QOpenGLWidget>", true},
        {"find/Probe.cpp", "#include <QOpenGLWidget>", true},
        {"find/Probe.cpp", "#include <qt6/QtPrintSupport/QPrinter>", true},
        // Files the build compiles though they are hidden, and links that put another folder's
        // file in a lower one.
        {"find/.Probe.cpp", "#include \"app/App.h\"", true},
        {"find/.hidden/Probe.cpp", "#include \"app/ui/App.h\"", true},
        {".extras/Probe.cpp", "", true},
        {"text/Probe.h", "", true, "../app/ui/App.h"},
        {"text/ui", "", true, "../app/ui"},
        {"text/Probe.h", "", true, "Text.h"},
        // Files outside the layers.
        {"Probe.cpp", "#include \"text/Text.h\"", true},
        {"Probe.h", "", true},
        {"extras/Probe.cpp", "", true},
        {"find/Probe.def", "#include \"app/App.h\"", true},
        // Live branches, and literals that must not hide the next line.
        {"find/Probe.cpp", "#if 0\n#else\n#include \"app/App.h\"\n#endif", true},
        {"find/Probe.cpp", "#ifdef SOMETHING\n#include \"app/App.h\"\n#endif", true},
        {"find/Probe.cpp", "#if 0\n#elif defined(X)\n#include \"app/App.h\"\n#endif", true},
        {"find/Probe.cpp", "%:if 0\n%:else\n#include \"app/App.h\"\n%:endif", true},
        {"find/Probe.cpp", "const char c = '\"';\n#include \"app/App.h\"", true},
        {"find/Probe.cpp", "auto s = \"/*\";\n#include \"app/App.h\"", true},
        {"find/Probe.cpp", "int n = 1'000'0;\n#include \"app/App.h\"", true},
        {"find/Probe.cpp", "auto s = R\"x(a)\" )x\";\n#include \"app/App.h\"", true},
        // Downward, own folder, the widgets' own headers, and what is not compiled.
        {"find/Probe.cpp", "#include \"text/Text.h\"\n#include <editor/Editor.h>", false},
        {"find/Probe.cpp", "#include \"../shared/Shared.h\"\n#include \"Find.h\"", false},
        {"find/ui/Probe.cpp", "#include \"../Find.h\"\n#include \"FindPanel.h\"", false},
        {"find/ui/Probe.cpp", "#include \"document/ui/Shell.h\"\n#include <QWidget>", false},
        {"find/Probe.cpp", "#include <QString>\n#include <QtGui/QFont>\n#include <vector>", false},
        {"find/Probe.cpp", "#include <pcre2.h>\n#include <unicode/unistr.h>\n#include <libxml/tree.h>",
         false},
        {"find/ui/Probe.cpp", "#include <xcb/xcb.h>\n#include \"QComboBox\"", false},
        {"find/ui/Probe.cpp", "#include <qt6/QtWidgets/QWidget>\n#include <QtSvgWidgets/QSvgWidget>", false},
        {"find/Probe.cpp", "#include <qt6/QtCore/QString>\n#include <qt6/QtGui/QFont>", false},
        {"find/.Probe.cpp", "#include \"text/Text.h\"", false},
        {"text/Probe.cpp", "#include \"app/Local.h\"", false}, // beside the file before src/
        {"main.cpp", "#include \"app/ui/App.h\"\n#include <QApplication>", false},
        {"find/Probe.cpp", "// #include \"app/ui/App.h\"", false},
        {"find/Probe.cpp", "/*\n#include \"app/ui/App.h\"\n*/", false},
        {"find/Probe.cpp", "// a note \\\n#include \"app/ui/App.h\"", false},
        {"find/Probe.cpp", "#if 0\n#include \"app/ui/App.h\"\n#endif", false},
        {"find/Probe.cpp", "%:if 0\n#include \"app/ui/App.h\"\n#include_next HEADER\n%:endif", false},
        {"find/Probe.cpp",
         "#if 0\n#ifdef X\n#else\n#endif\n#include \"app/App.h\"\n#else\n#include \"text/Text.h\"\n#endif",
         false},
        {"find/Probe.cpp", "#if 1\n#else\n#include \"app/App.h\"\n#endif", false},
        {"find/Probe.cpp", "auto s = R\"(\n#include \"app/ui/App.h\"\n)\";", false},
        {"find/Probe.cpp", "auto s = u8R\"--(\n#include <QWidget>\n)--\";", false},
        {"find/Probe.cpp", "auto s = \"#include <app/App.h>\";", false},
    };
    for (const Probe& probe : probes) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto write = [&](const QString& name, const QByteArray& text) {
            const QString path = dir.path() + u'/' + name;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        for (const char* name : tree) write(QString::fromUtf8(name), QByteArray());
        const QString probePath = dir.path() + QStringLiteral("/src/") + QString::fromUtf8(probe.file);
        if (probe.linkTo) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(probePath).absolutePath()));
            ASSERT_TRUE(QFile::link(QString::fromUtf8(probe.linkTo), probePath)) << probe.file;
        } else {
            write(QStringLiteral("src/") + QString::fromUtf8(probe.file), QByteArray(probe.text) + '\n');
        }
        const Findings f = check(dir.path() + QStringLiteral("/src"));
        const QStringList all = f.misplaced + f.outside + f.upward + f.widgets;
        EXPECT_EQ(!all.isEmpty(), probe.breach)
            << probe.file << ":\n"
            << (probe.linkTo ? probe.linkTo : probe.text) << "\n-> " << all.join(u'\n').toStdString();
    }
}

} // namespace

namespace {

// The files under `root` outside the application's folder that read an interface's holder
// (`Installed<…>` in their live text), but for the holder itself and the accessors of the two
// services every panel and control shares: everything else is given what it calls.
QStringList holderReaders(const QString& root) {
    static const QStringList allowed = {QStringLiteral("text/Installed.h"),
                                        QStringLiteral("shared/ui/ToolPanelServices.h"),
                                        QStringLiteral("shared/ui/WindowSystemServices.h")};
    static const QRegularExpression holder(QStringLiteral("\\bInstalled\\s*<"));
    QStringList readers;
    const QDir src(root);
    QDirIterator it(src.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = src.relativeFilePath(it.next());
        if (from.startsWith(QStringLiteral("app/")) || allowed.contains(from)) continue;
        QFile file(it.filePath());
        if (file.open(QIODevice::ReadOnly) &&
            preprocessorText(QString::fromUtf8(file.readAll())).contains(holder))
            readers << from;
    }
    return readers;
}

} // namespace

TEST(LayerOrder, OnlyTheApplicationReadsTheHolders) {
    const QStringList readers = holderReaders(sourceDir());
    EXPECT_TRUE(readers.isEmpty()) << readers.join(u'\n').toStdString();

    // The check itself: a read in a subsystem is found, one in the application or in a comment is not.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* file;
        const char* text;
    } files[] = {
        {"find/Reads.cpp", "auto& s = Installed<FindServices>::get();"},
        {"text/Spaced.h", "Installed <Host>::get();"},
        {"app/ui/Root.cpp", "auto& s = Installed<FindServices>::get();"},
        {"checkup/Note.cpp", "// once read Installed<CheckupServices>::get()"},
        {"shared/ui/WindowSystemServices.h", "return Installed<WindowSystemServices>::get();"},
    };
    for (const auto& f : files) {
        const QString path = dir.path() + QStringLiteral("/src/") + QString::fromUtf8(f.file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.text);
    }
    QStringList found = holderReaders(dir.path() + QStringLiteral("/src"));
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("find/Reads.cpp"), QStringLiteral("text/Spaced.h")}));
}
