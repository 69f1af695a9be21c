// Which form of another program's text is read, and how, on a real X server (Xvfb).
//
// COMPOUND_TEXT reads as Xlib reads it: a table of texts that Xlib's own encoder wrote, and of
// byte strings with what they hold (JIS X 0208's and JIS X 0212's characters as Xlib maps them,
// the parts of ISO 8859 and Thai, a byte of no character, a character no table holds, escapes and
// segments), taken through the program's reading of another program's bytes, in the C locale, in
// UTF-8 ones, and in a locale Xlib cannot convert in, where the program reads ASCII and Latin-1
// itself and gives a U+FFFD for each other character. An owner that offers a Japanese text both as
// STRING (its Latin-1 stand-in) and as COMPOUND_TEXT gives the Japanese text to Ctrl+V. An owner
// that offers only an image: Ctrl+V and Trim Clipboard Text each say that the clipboard holds no
// text.
//
// Each step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XRequestor.h"
#include "XStep.h"

#include "clipboard/ui/ClipboardText.h"
#include "editor/TextModel.h"
#include "editor/ui/ClipboardTextTrim.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ui/WindowSystemServices.h"
#include "shared/ui/XAtoms.h"
#include "text/LongWork.h"
#include "text/TextServices.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

// Xlib's header defines names (None, Bool, Status) that clash with Qt's: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

const char* const kStepVariable = "TOVAREL_PASTE_FORMS_STEP";

// The text of `bytes` as the program reads another program's COMPOUND_TEXT (a paste's reading,
// with the owner's answer given here).
QString readAsCompoundText(const QByteArray& bytes) {
    ClipboardText::setX11AnswerForTesting([bytes](QClipboard::Mode) {
        return ClipboardText::Answer{ClipboardText::Answer::Kind::Bytes, bytes,
                                     XTextForm::Form::CompoundText};
    });
    const ClipboardText::Result read =
        ClipboardText::read(QClipboard::Clipboard, windowSystem().longWorkHost(), nullptr);
    ClipboardText::setX11AnswerForTesting({});
    return read.text;
}

// `text` as Xlib's encoder writes it in COMPOUND_TEXT, in the process's locale.
QByteArray writtenByXlib(Display* x, const QString& text) {
    QByteArray utf8 = text.toUtf8();
    char* list[] = {utf8.data()};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(x, list, 1, XCompoundTextStyle, &property) != Success) return {};
    const QByteArray bytes(reinterpret_cast<const char*>(property.value), qsizetype(property.nitems));
    XFree(property.value);
    return bytes;
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// Texts in many sets, as Xlib writes them (JIS X 0208 and GB 2312 in GL among them, UTF-8 segments
// for what no set holds), and what the program's own reading gives of Xlib's writing.
struct Written {
    QString text, own;
};
const std::vector<Written>& writtenTexts() {
    static const std::vector<Written> texts = {
        {QStringLiteral(u"〜‖−¢£¬"), QStringLiteral(u"\uFFFD\uFFFD\uFFFD¢£¬")},
        {QStringLiteral(u"Grüße, café"), QStringLiteral(u"Grüße, café")},
        {QStringLiteral(u"€ œ “ ” Ÿ"), QStringLiteral(u"\uFFFD \uFFFD \uFFFD \uFFFD \uFFFD")},
        {QStringLiteral(u"ẞ ḃ ŵ"), QStringLiteral(u"ẞ \uFFFD \uFFFD")},
        {QStringLiteral(u"Ș ț"), QStringLiteral(u"\uFFFD \uFFFD")},
        {QStringLiteral(u"ก ข"), QStringLiteral(u"\uFFFD \uFFFD")},
        {QStringLiteral(u"Latvija ā ņ ū ķ"), QStringLiteral(u"Latvija \uFFFD \uFFFD \uFFFD \uFFFD")},
        {QStringLiteral(u"ą ę ł ı ğ ş"), QStringLiteral(u"\uFFFD \uFFFD \uFFFD \uFFFD \uFFFD \uFFFD")},
        {QStringLiteral(u"中文 한국어 繁體 臺灣"),
         QStringLiteral(u"\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD \uFFFD\uFFFD \uFFFD\uFFFD")},
        {QStringLiteral(u"日本語のテキスト、ｱｲｳ ¥‾\tline\nnext"),
         QString(12, QChar::ReplacementCharacter) + QStringLiteral(u" ¥\uFFFD\tline\nnext")},
        {QStringLiteral(u"😀 ✓"), QStringLiteral(u"😀 ✓")},
        {QStringLiteral(u"Ω α Привет שלום مرحبا"),
         QStringLiteral(u"\uFFFD \uFFFD \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD\uFFFD "
                        u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")},
    };
    return texts;
}

// The table, read in the locale the step runs in: as Xlib reads it where Xlib reads in that locale
// (`xlibReads`), else as the program reads it itself (`own`: ASCII in GL and Latin-1's right half
// in GR, as COMPOUND_TEXT starts, the controls and UTF-8 segments; a U+FFFD for each character of
// any other set and for each segment of another encoding). `written` holds the texts as Xlib's
// encoder wrote them in the C locale.
void readsAsXlibReads(const std::vector<QByteArray>& written, bool xlibReads) {
    const std::vector<Written>& texts = writtenTexts();
    ASSERT_EQ(written.size(), texts.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        ASSERT_FALSE(written[i].isEmpty()) << texts[i].text.toStdString();
        EXPECT_EQ(readAsCompoundText(written[i]), xlibReads ? texts[i].text : texts[i].own)
            << hex(written[i]).toStdString();
    }
    // Byte strings and what they hold.
    const struct Case {
        const char* what;
        QByteArray bytes;
        QString text, own;
    } cases[] = {
        {"JIS X 0208 in GR, as Xlib maps it",
         QByteArray("\x1b$)B\xa1\xc1\xa1\xc2\xa1\xdd\xa1\xf1\xa1\xf2\xa2\xcc"), QStringLiteral(u"〜‖−¢£¬"),
         QString(6, QChar::ReplacementCharacter)},
        {"JIS X 0208 in GL", QByteArray("\x1b$(B!A!B!]!q!r\"L\x1b(B."), QStringLiteral(u"〜‖−¢£¬."),
         QString(6, QChar::ReplacementCharacter) + u'.'},
        // Its old designation, which Emacs reads as JIS X 0208 too; and that of GB 2312.
        {"JIS X 0208 designated the old way", QByteArray("\x1b$B$\"$$\x1b(Bx"), QStringLiteral(u"あいx"),
         QStringLiteral(u"\uFFFD\uFFFDx")},
        {"GB 2312 designated the old way", QByteArray("\x1b$A0!\x1b(Bx"), QStringLiteral(u"啊x"),
         QStringLiteral(u"\uFFFDx")},
        {"JIS X 0212 (as Emacs writes accented letters)",
         QByteArray("Gr\x1b$)D\xab\xe4\xa9\xce"
                    "e, caf\xab\xb1"),
         QStringLiteral(u"Grüße, café"), QStringLiteral(u"Gr\uFFFD\uFFFDe, caf\uFFFD")},
        {"ISO 8859-15", QByteArray("\x1b-b\xa4\xbd\xbe"), QStringLiteral(u"€œŸ"),
         QString(3, QChar::ReplacementCharacter)},
        {"ISO 8859-13", QByteArray("\x1b-Y\xa1\xb4\xa2"), QStringLiteral(u"”“¢"),
         QString(3, QChar::ReplacementCharacter)},
        {"ISO 8859-10", QByteArray("\x1b-V\xa1\xb4\xd4"), QStringLiteral(u"ĄīÔ"),
         QString(3, QChar::ReplacementCharacter)},
        {"ISO 8859-14", QByteArray("\x1b-_\xa1\xb4\xd4"), QStringLiteral(u"ḂṀÔ"),
         QString(3, QChar::ReplacementCharacter)},
        {"ISO 8859-16", QByteArray("\x1b-f\xa1\xb4\xd4"), QStringLiteral(u"ĄŽÔ"),
         QString(3, QChar::ReplacementCharacter)},
        {"Thai", QByteArray("\x1b-T\xa1\xb4\xd4"), QStringLiteral(u"กดิ"),
         QString(3, QChar::ReplacementCharacter)},
        {"Latin-1 in GR from the start", QByteArray("caf\xe9"), QStringLiteral(u"café"),
         QStringLiteral(u"café")},
        {"Latin-1 designated again", QByteArray("\x1b-B\xe9\x1b-A\xe9"), QStringLiteral(u"éé"),
         QStringLiteral(u"\uFFFDé")},
        {"half-width katakana in GR", QByteArray("\x1b)I\xb1\xb2"), QStringLiteral(u"ｱｲ"),
         QString(2, QChar::ReplacementCharacter)},
        {"JIS X 0201's Latin half in GL", QByteArray("\x1b(J\x5c\x7e"), QStringLiteral(u"¥‾"),
         QString(2, QChar::ReplacementCharacter)},
        {"a byte without its second in a run of JIS X 0208",
         QByteArray("\x1b$)B\xa4\xa2\xa4"
                    "A\xa4\xa4"),
         QStringLiteral(u"あ\uFFFDAい"), QStringLiteral(u"\uFFFD\uFFFDA\uFFFD")},
        {"a byte without its second, then the control SUB, which stays itself",
         QByteArray("\x1b$)B\xa4\x1a\xa4\xa2"), QStringLiteral(u"\uFFFD\u001aあ"),
         QStringLiteral(u"\uFFFD\u001a\uFFFD")},
        {"a code JIS X 0208 leaves empty", QByteArray("\x1b$)B\xa4\xa2\xa2\xaf\xa4\xa4"),
         QStringLiteral(u"あ\uFFFDい"), QString(3, QChar::ReplacementCharacter)},
        {"a C1 control in a run of JIS X 0208", QByteArray("\x1b$)B\xa4\xa2\x80\xa4\xa4"),
         QStringLiteral(u"あ\uFFFDい"), QString(3, QChar::ReplacementCharacter)},
        // A set of 96 × 96 in GR (Emacs writes ſ so), which Xlib does not know: a U+FFFD for each
        // of its characters, not bytes read in the set GR held before.
        {"a set of 96 × 96", QByteArray("\x1b$-F\xa1\xbf\xa1\xbf z"), QStringLiteral(u"\uFFFD\uFFFD z"),
         QStringLiteral(u"\uFFFD\uFFFD z")},
        {"a UTF-8 segment not well formed", QByteArray("a\x1b%G\xe1\x80\xe2\xf0\x91\x92\xf1\xbf\x41\x1b%@b"),
         QStringLiteral(u"a\uFFFD\uFFFD\uFFFD\uFFFDAb"), QStringLiteral(u"a\uFFFD\uFFFD\uFFFD\uFFFDAb")},
        {"an extended segment of Big5",
         QByteArray("a\x1b%/2\x80\x89"
                    "big5-0\x02\xa4\x40z"),
         QStringLiteral(u"a一z"), QStringLiteral(u"a\uFFFDz")},
        {"an extended segment of ISO 8859-15", QByteArray("a\x1b%/1\x80\x8ciso8859-15\x02\xa4z"),
         QStringLiteral(u"a€z"), QStringLiteral(u"a\uFFFDz")},
        // A C1 byte is no text inside a segment either.
        {"an extended segment of ISO 8859-15 with a C1 byte",
         QByteArray("a\x1b%/1\x80\x8diso8859-15\x02\x80\xa4z"), QStringLiteral(u"a\uFFFD€z"),
         QStringLiteral(u"a\uFFFDz")},
        {"an extended segment of an encoding Xlib does not know", QByteArray("a\x1b%/1\x80\x87name\x02xyb"),
         QStringLiteral(u"a\uFFFDb"), QStringLiteral(u"a\uFFFDb")},
        {"an extended segment of no byte",
         QByteArray("a\x1b%/0\x80\x80"
                    "b"),
         QStringLiteral(u"a\uFFFDb"), QStringLiteral(u"a\uFFFDb")},
        {"an extended segment of one byte", QByteArray("a\x1b%/0\x80\x81xb"), QStringLiteral(u"a\uFFFDb"),
         QStringLiteral(u"a\uFFFDb")},
        {"a set Xlib does not know", QByteArray("ab\x1b$)Z\xa1\xa1x"), QStringLiteral(u"ab\uFFFDx"),
         QStringLiteral(u"ab\uFFFDx")},
        {"a stray escape",
         QByteArray("a\x1b"
                    "b"),
         QStringLiteral(u"a\uFFFDb"), QStringLiteral(u"a\uFFFDb")},
        {"direction marks",
         QByteArray("\x9b"
                    "1]ab\x9b]c"),
         QStringLiteral(u"abc"), QStringLiteral(u"abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAsCompoundText(c.bytes), xlibReads ? c.text : c.own)
            << c.what << ": " << hex(c.bytes).toStdString();
}

// `locales` of the system's sources in UTF-8, compiled side by side into `folder` (LOCPATH's
// form); whether they all could be.
bool compiled(const QString& folder, const QStringList& locales) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& locale : locales) {
        auto& localedef = runs.emplace_back(std::make_unique<QProcess>());
        localedef->start(QStringLiteral("localedef"),
                         {QStringLiteral("-c"), QStringLiteral("-i"), locale, QStringLiteral("-f"),
                          QStringLiteral("UTF-8"), folder + u'/' + locale + QStringLiteral(".UTF-8")});
        localedef->closeWriteChannel();
    }
    bool all = true;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QString made = folder + u'/' + locales[qsizetype(i)] + QStringLiteral(".UTF-8/LC_CTYPE");
        const bool done = runs[i]->waitForFinished(tovtest::kPatientMs) && QFileInfo::exists(made);
        all = all && done;
    }
    return all;
}

// The table in the C locale and the system's UTF-8 one, in Japanese (a locale with its own Xlib
// conversion) and in Central Kurdish, a locale that glibc takes and Xlib does not know (it cannot
// convert a byte there): compiled here from the sources the `locales` package installs, so that the
// test does not depend on the locales the machine happens to have.
void inEveryLocale() {
    const QString folder = tovtest::freshFolder(QStringLiteral("locales"));
    ASSERT_TRUE(compiled(folder, {QStringLiteral("ja_JP"), QStringLiteral("ckb_IQ")}))
        << "localedef could not compile ja_JP and ckb_IQ (locales)";
    Display* x = XOpenDisplay(nullptr);
    ASSERT_TRUE(x) << "no display";
    ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
    std::vector<QByteArray> written;
    for (const Written& text : writtenTexts())
        written.push_back(writtenByXlib(x, text.text));
    XCloseDisplay(x);
    const struct Locale {
        const char* name;
        bool compiledHere, xlibReads;
    } locales[] = {
        {"C", false, true},
        {"C.UTF-8", false, true},
        {"ja_JP.UTF-8", true, true},
        {"ckb_IQ.UTF-8", true, false},
    };
    for (const Locale& locale : locales) {
        SCOPED_TRACE(locale.name);
        if (locale.compiledHere)
            qputenv("LOCPATH", folder.toLocal8Bit());
        else
            qunsetenv("LOCPATH");
        ASSERT_TRUE(std::setlocale(LC_ALL, locale.name)) << locale.name;
        ASSERT_EQ(bool(XSupportsLocale()), locale.xlibReads);
        readsAsXlibReads(written, locale.xlibReads);
    }
    qunsetenv("LOCPATH");
    std::setlocale(LC_ALL, "C");
}

// A clipboard owner of the test's own, on a connection and a thread of its own: it lists
// `offered` (with TARGETS) and answers each with its bytes, labelled with its name.
class Owner {
public:
    explicit Owner(std::map<std::string, QByteArray> offered) : offered_(std::move(offered)) {
        thread_ = std::thread([this] { run(); });
    }
    ~Owner() {
        stop_ = true;
        thread_.join();
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    bool owns() const { return owning_.load(); }
    // The forms it was asked for, TARGETS among them.
    std::vector<std::string> asked() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    void run() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t targets = XAtoms::atom(c, "TARGETS");
        std::map<xcb_atom_t, std::string> names;
        std::vector<uint32_t> list{targets};
        for (const auto& [name, bytes] : offered_) {
            const xcb_atom_t atom = XAtoms::atom(c, name.c_str());
            names[atom] = name;
            list.push_back(atom);
        }
        const xcb_atom_t clipboard = XAtoms::atom(c, "CLIPBOARD");
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        const auto owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
        owning_ = owner && owner->owner == window;
        std::free(owner);
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c)) break;
                pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&socket, 1, 5);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
                xcb_atom_t property = request.property;
                if (request.target == targets) {
                    remember("TARGETS");
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                        XCB_ATOM_ATOM, 32, uint32_t(list.size()), list.data());
                } else if (const auto named = names.find(request.target); named != names.end()) {
                    remember(named->second);
                    const QByteArray& bytes = offered_.at(named->second);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                        request.target, 8, uint32_t(bytes.size()), bytes.constData());
                } else {
                    property = XCB_ATOM_NONE;
                }
                tovtest::answerSelectionRequest(c, request, property);
            }
            std::free(event);
        }
        xcb_disconnect(c);
    }

    void remember(const std::string& name) {
        const std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(name);
    }

    const std::map<std::string, QByteArray> offered_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> owning_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
    std::thread thread_;
};

// Until the owner holds the clipboard and Qt has heard that it no longer does.
bool heldBy(const Owner& owner) {
    return xstep::spinUntil([&] { return owner.owns(); }) &&
           xstep::spinUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); });
}

// A window with a text view holding `text`, shown and exposed, its caret at the end.
std::unique_ptr<QuimbrelTextView> shownView(const QString& text) {
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->show();
    view->setString(text);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), desk::kTimeoutMs));
    view->setSelectedRange(text.size(), 0);
    return view;
}

// A Japanese text offered as STRING (question marks, as a program that cannot do better writes
// it) and as COMPOUND_TEXT: Ctrl+V takes COMPOUND_TEXT.
void japaneseInBothForms() {
    Display* x = XOpenDisplay(nullptr);
    ASSERT_TRUE(x);
    const QString japanese = QStringLiteral(u"日本語のテキスト 〜‖− abc");
    const QByteArray compound = writtenByXlib(x, japanese);
    XCloseDisplay(x);
    ASSERT_FALSE(compound.isEmpty());
    Owner owner({{"STRING", QByteArray("???????? ??? abc")}, {"COMPOUND_TEXT", compound}});
    ASSERT_TRUE(heldBy(owner));
    tovtest::RecordingAlertSink alerts;
    auto view = shownView(QStringLiteral("kept "));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->model()->text(), QStringLiteral("kept ") + japanese);
    const std::vector<std::string> asked = owner.asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "STRING"), 0) << "STRING was asked for";
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// An owner that offers an image alone: Ctrl+V and Trim Clipboard Text each say that the clipboard
// holds no text, and change nothing.
void imageAlone() {
    Owner owner({{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)}});
    ASSERT_TRUE(heldBy(owner));
    {
        tovtest::RecordingAlertSink alerts;
        auto view = shownView(QStringLiteral("kept"));
        QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(view->model()->text(), QStringLiteral("kept"));
        ASSERT_EQ(alerts.alerts.size(), 1) << "Ctrl+V said nothing";
        EXPECT_EQ(alerts.alerts[0].message,
                  QStringLiteral("The clipboard holds no text, so nothing was pasted."));
    }
    {
        tovtest::RecordingAlertSink alerts;
        StandardErrorTextServices failures;
        ClipboardTextTrim::trim(
            tovtest::installedAlerts(), []() -> LongWork::Host& { return windowSystem().longWorkHost(); },
            failures);
        EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard()) << "the trim offered a text of its own";
        ASSERT_EQ(alerts.alerts.size(), 1) << "Trim Clipboard Text said nothing";
        EXPECT_EQ(alerts.alerts[0].message,
                  QStringLiteral("The clipboard holds no text, so nothing was trimmed."));
    }
}

} // namespace

class PasteFormsOnX : public ::testing::TestWithParam<const char*> {};

TEST_P(PasteFormsOnX, ReadsTheFormOfTextAsItShould) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const desk::Tools tools = desk::findTools({"Xvfb"});
    ASSERT_TRUE(tools.missing.isEmpty()) << tools.missing.toStdString() << " is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")))) << "Xvfb did not start";
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    const desk::StepRun run = desk::runStep(QStringLiteral("PasteFormsOnXStep.Run"), kStepVariable,
                                            QString::fromLatin1(GetParam()), x.display, extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, PasteFormsOnX, ::testing::Values("compoundText", "bothForms", "imageAlone"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(PasteFormsOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by PasteFormsOnX on its display";
    desk::runNamedStep(
        kStepVariable,
        {{"compoundText", inEveryLocale}, {"bothForms", japaneseInBothForms}, {"imageAlone", imageAlone}});
}
