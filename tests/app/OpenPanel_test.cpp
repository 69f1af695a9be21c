// The open panel: its accessory (the encoding caption and pop-up, centred in one row) in both
// languages, the encoding pop-up and its interplay with the encoding for opening, the files handed
// on in the panel's order, Cancel, and the choice of files by type.
#include "TestSupport.h"
#include "WindowServices.h"
#include "app/ui/AppLinks.h"
#include "document/ui/Window1.h"
#include "fileio/OpenFile.h"
#include "fileio/ui/OpenPanel.h"
#include "fileio/ui/SavePanel.h"
#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "text/forText.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Records the files the panel hands on and stops there, or, with `read`, goes on and records the
// encoding each file was read with.
class RecordingHost : public OpenFileHost {
public:
    QStringList files;
    QList<EncodingID> encodings;
    bool read = false;
    bool IsOpendThisFile(const QString& file) override {
        files.append(file);
        return !read;
    }
    bool isOptionKeyDown() override { return false; }
    void OpenFileEnd(OpenedText opened) override { encodings.append(opened.fc->useEncodingID); }
    LongWork::Host& longWorkHost() override { return Installed<LongWork::Host>::get(); }
    Other::AlertSink& alertSink() override { return Installed<Other::AlertSink>::get(); }
};

// The panel as the application makes it, the encoding for opening from the preferences; its files go
// to `host`. No file has a byte-order mark or an attribute, and no guess runs.
OpenPanel::myNSOpenPanel* makePanel(const QString& folder, OpenFileHost& host = App::links()) {
    return new OpenPanel::myNSOpenPanel(
        folder, {host, {}, EncodingSetting::encodingFromStored(forPlefs::pOpenEncodingID)});
}

QString makeFile(const QString& folder, const QString& name, const QByteArray& bytes = "text\n") {
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(tovtest::writeFile(path, bytes));
    return path;
}

} // namespace

TEST(OpenPanel, AccessoryLayoutInBothLanguages) {
    for (const char* lang : {"en", "ja"}) {
        SCOPED_TRACE(lang);
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        auto* panel = makePanel(QString());
        ASSERT_TRUE(OpenPanel::customview);
        ASSERT_TRUE(OpenPanel::popup1);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->isModal());
        EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(OpenPanel::customview->size(), QSize(460, 50));

        auto* label = OpenPanel::customview->findChild<QLabel*>(QStringLiteral("encodingLabel"));
        ASSERT_TRUE(label);
        const QString caption = Localized::kFileEncoding() + Localized::kColon();
        EXPECT_EQ(label->text(), caption);
        EXPECT_EQ(label->font().pixelSize(), 12);
        const int width = int(forText::textWidth(caption, OpenPanel::accessoryLabelFont())) + 20;
        const int height = QByteArray(lang) == "ja" ? 12 : 19;
        const int x1 = (460 - (240 + width)) / 2;
        EXPECT_EQ(label->geometry(), QRect(x1, 50 - 14 - height, width, height));
        EXPECT_EQ(OpenPanel::popup1->geometry(), QRect(x1 + width, 50 - 14 - 22, 240, 22));
        EXPECT_EQ(label->alignment() & Qt::AlignRight, Qt::AlignRight);
        // The row stands whole inside the view, and the dialog speaks the interface language.
        EXPECT_GE(label->x(), 0);
        EXPECT_LE(OpenPanel::popup1->geometry().right(), 459);
        EXPECT_EQ(panel->labelText(QFileDialog::Reject), Localized::kCancel());
        EXPECT_EQ(panel->labelText(QFileDialog::LookIn), OpenPanel::kLookIn());
        panel->close();
    }
    Localization::setInterfaceLanguage(QString());
}

TEST(OpenPanel, PopupItemsAndTheEncodingForOpening) {
    struct Case {
        qint64 preference;
        int selected;
    };
    // A stored code the pop-up does not hold (UTF-16) shows Auto but stays in force.
    for (const Case& c : {Case{0, 0}, Case{6, 8}, Case{2, 0}}) {
        forPlefs::pOpenEncodingID = c.preference;
        auto* panel = makePanel(QString());
        OpenPanel::myNSPopUpOpen* popup = OpenPanel::popup1;
        ASSERT_EQ(popup->count(), 10);
        const QList<EncodingSetting::MenuItem> items = EncodingSetting::OpenEncodingMenu();
        for (int i = 0; i < popup->count(); ++i) {
            if (items.at(i).isSeparator)
                EXPECT_TRUE(popup->itemData(i, Qt::AccessibleDescriptionRole).toString() == u"separator")
                    << i;
            else
                EXPECT_EQ(popup->itemText(i), items.at(i).title);
        }
        EXPECT_EQ(popup->currentIndex(), c.selected);
        EXPECT_EQ(panel->chosenEncoding(), EncodingSetting::encodingFromStored(c.preference));
        panel->close();
    }
}

TEST(OpenPanel, ConfirmedFilesOpenInOrderWithTheChosenEncoding) {
    RecordingHost host;
    host.read = true;
    const QString folder = tovtest::freshFolder(QStringLiteral("panel"));
    const QString b = makeFile(folder, QStringLiteral("b.txt"));
    const QString a = makeFile(folder, QStringLiteral("a.txt"));
    const QString c = makeFile(folder, QStringLiteral("c.txt"));
    QFile::link(c, folder + QStringLiteral("/link.txt"));
    forPlefs::pOpenEncodingID = 0;

    auto* panel = makePanel(folder, host);
    EXPECT_EQ(panel->directory().absolutePath(), folder);
    OpenPanel::popup1->Action(8); // CP932
    EXPECT_EQ(panel->chosenEncoding(), EncodingID::CP932);
    panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("\"b.txt\" \"a.txt\" \"link.txt\""));
    static_cast<QDialog*>(panel)->accept(); // the dialog's own check of the typed names runs
    QCoreApplication::processEvents();       // the openings run once the dialog's handler returned
    EXPECT_EQ(host.files, (QStringList{b, a, c}));
    EXPECT_EQ(host.encodings, (QList<EncodingID>{EncodingID::CP932, EncodingID::CP932, EncodingID::CP932}));

    // Cancel opens nothing and leaves the pop-up's choice in force.
    host.files.clear();
    QPointer<OpenPanel::myNSOpenPanel> cancelled = makePanel(folder, host);
    OpenPanel::popup1->Action(2); // UTF-8
    cancelled->reject();
    EXPECT_TRUE(host.files.isEmpty());
    ASSERT_TRUE(cancelled); // it goes once the event loop runs
    EXPECT_EQ(cancelled->chosenEncoding(), EncodingID::UTF8);
}

TEST(OpenPanel, NamesTypedOneByOneOpenEveryFile) {
    RecordingHost host;
    const QString folder = tovtest::freshFolder(QStringLiteral("typed"));
    QStringList expected;
    for (const char* name : {"a.txt", "bb.txt", "c.txt"})
        expected.append(makeFile(folder, QString::fromLatin1(name)));
    makeFile(folder, QStringLiteral("other.txt"));

    auto* panel = makePanel(folder, host);
    auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(tovtest::waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 4; },
                                   tovtest::kPatientMs));
    auto* nameField = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    nameField->setFocus();
    // Typed key by key, as the user does: the list's selection follows only part of the names.
    QTest::keyClicks(nameField, QStringLiteral("\"c.txt\" \"a.txt\" \"bb.txt\""));
    QTest::keyClick(nameField, Qt::Key_Return);
    QCoreApplication::processEvents();
    expected.move(2, 0);
    EXPECT_EQ(host.files.join(u'\n'), expected.join(u'\n'));

    // Files picked in the list keep working: the name field then spells out the selection.
    host.files.clear();
    auto* picked = makePanel(folder, host);
    picked->selectFile(QStringLiteral("other.txt"));
    static_cast<QDialog*>(picked)->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.files, QStringList{folder + QStringLiteral("/other.txt")});
}

TEST(OpenPanel, TextAndXmlFilesOnly) {
    const QString folder = tovtest::freshFolder(QStringLiteral("types"));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool allowed;
    };
    const Case cases[] = {
        {"plain.txt", "text\n", true},
        {"notes.text", "text\n", true},
        {"data.xml", "<a/>\n", true},
        {"README", "just some words\n", true},
        {"script.sh", "#!/bin/sh\necho\n", true}, // a kind of plain text
        {"picture.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), false},
        {"archive.zip", QByteArray::fromHex("504b0304140000000800"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenPanel::isAllowedFile(makeFile(folder, QString::fromLatin1(c.name), c.bytes)), c.allowed)
            << c.name;
}

// Qt's own texts of the open and save panels (column headings, places) follow the interface
// language, and the size, type and date columns are wide enough for their headings and for what
// they show of a file, in both languages.
TEST(OpenPanel, PanelsShowQtsTextsInTheInterfaceLanguageWithUncutColumns) {
    const QString folder = tovtest::freshFolder(QStringLiteral("columns"));
    makeFile(folder, QStringLiteral("small.txt"), "ab");
    makeFile(folder, QStringLiteral("larger.txt"), QByteArray(1023, 'x'));
    const struct {
        const char* lang;
        const char* name;
    } cases[] = {{"en", "Name"}, {"ja", "名前"}};
    Window1 window(tovtest::installedWindowServices());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        Localization::applyPlatformTranslations();
        QFileDialog* panels[] = {makePanel(folder),
                                 SavePanel::ShowSavePanel(tovtest::installedAlerts(),
                                                          folder + QStringLiteral("/small.txt"), &window,
                                                          true, App::saveChoices())};
        for (QFileDialog* panel : panels) {
            auto* tree = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            QAbstractItemModel* model = tree->model();
            EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(c.name));
            // The rows of the two files, once the model has read the folder.
            QList<int> rows;
            ASSERT_TRUE(tovtest::waitUntil(
                [&] {
                    rows.clear();
                    for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
                        if (!model->index(row, 1, tree->rootIndex()).data().toString().isEmpty())
                            rows.append(row);
                    return rows.size() == 2;
                },
                tovtest::kPatientMs));
            const QFontMetrics metrics(tree->font());
            const int margins =
                2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
            QHeaderView* header = tree->header();
            for (int column = 1; column <= 3; ++column) {
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
                for (const int row : rows) {
                    const QString shown = model->index(row, column, tree->rootIndex()).data().toString();
                    EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(shown) + margins)
                        << qPrintable(shown);
                }
            }
            panel->close();
        }
    }
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    Localization::applyPlatformTranslations();
}
