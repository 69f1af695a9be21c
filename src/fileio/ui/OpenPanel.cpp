// The open panel on a non-native QFileDialog with the encoding accessory below its controls.
#include "fileio/ui/OpenPanel.h"

#include "fileio/OpenFile.h"
#include "fileio/ui/NameFieldInput.h"
#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/ui/QtParts.h"
#include "text/LongWork.h"
#include "text/NSFont.h"
#include "text/forText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace OpenPanel {

#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("OpenPanel", name, english)
#include "fileio/ui/OpenPanel.def"
#undef TOVAREL_TEXT

QPointer<QWidget> customview;
QPointer<myNSPopUpOpen> popup1;

namespace {

constexpr int kViewWidth = 460;
constexpr int kViewHeight = 50;
constexpr int kPopupWidth = 240;
constexpr int kPopupHeight = 22;
constexpr int kBottom = 14;

// The panel's own labels, in the interface language.
void setLabels(QFileDialog* dialog) {
    setDialogLabels(dialog);
    dialog->setWindowTitle(Localized::kOpen());
    dialog->setLabelText(QFileDialog::FileName, kFileName());
    dialog->setLabelText(QFileDialog::Accept, Localized::kOpen());
    dialog->setNameFilter(kTextDocuments() + QStringLiteral(" (*)"));
}

// Folders, and files whose type is plain text or XML (or a kind of either): the dialog's filter
// by type rather than by name, so a text file without an extension can be chosen too.
class TextFilesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model) return true;
        const QModelIndex index = model->index(row, 0, parent);
        return model->isDir(index) || isAllowedFile(model->filePath(index));
    }
};

// The label and the pop-up side by side, centred in a 460 × 50 view, their bottoms 14 up.
struct Accessory {
    QWidget* view;
    myNSPopUpOpen* popup;
};

// The pop-up starts at `chosen`.
Accessory makeAccessory(QWidget* parent, EncodingID chosen) {
    auto* view = new QWidget(parent);
    view->setFixedSize(kViewWidth, kViewHeight);

    auto* label = new QLabel(view);
    const QFont font = accessoryLabelFont();
    const QString caption = Localized::kFileEncoding() + Localized::kColon();
    const int labelWidth = int(forText::textWidth(caption, font)) + 20;
    const int labelHeight = Localization::isJapanese() ? 12 : 19;
    label->setObjectName(QStringLiteral("encodingLabel"));
    label->setFont(font);
    label->setText(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* popup = new myNSPopUpOpen(view);
    popup->setObjectName(QStringLiteral("encodingPopup"));
    for (const EncodingSetting::MenuItem& item : EncodingSetting::OpenEncodingMenu()) {
        if (item.isSeparator)
            popup->insertSeparator(popup->count());
        else
            popup->addItem(item.title);
    }
    popup->setCurrentIndex(int(EncodingSetting::OpenEncodingID2PopupMenuID(chosen)));
    // The stored choice stands even where the pop-up shows Auto for a code it does not hold.
    popup->chosenEncoding = chosen;

    const int x1 = (kViewWidth - (kPopupWidth + labelWidth)) / 2;
    label->setGeometry(x1, kViewHeight - kBottom - labelHeight, labelWidth, labelHeight);
    popup->setGeometry(x1 + labelWidth, kViewHeight - kBottom - kPopupHeight, kPopupWidth, kPopupHeight);

    customview = view;
    popup1 = popup;
    return {view, popup};
}

// The name field's text the dialog writes for the files selected in its list: one name as it is,
// several names each in double quotes, separated by blanks.
QString textOfSelection(const QItemSelectionModel* selection) {
    QStringList names;
    for (const QModelIndex& row : selection->selectedRows()) {
        if (QFileInfo(row.data(QFileSystemModel::FilePathRole).toString()).isDir()) continue;
        names.append(row.data().toString());
    }
    if (names.size() > 1)
        for (QString& name : names)
            name = u'"' + name + u'"';
    return names.join(u' ');
}

} // namespace

QFont accessoryLabelFont() {
    return NSFont::getSystemFont(12);
}

void setDialogLabels(QFileDialog* dialog) {
    dialog->setLabelText(QFileDialog::LookIn, kLookIn());
    dialog->setLabelText(QFileDialog::FileType, kFileType());
    dialog->setLabelText(QFileDialog::Reject, Localized::kCancel());
}

void fitDetailColumns(QFileDialog* dialog) {
    QTreeView* tree = QtParts::fileDialogDetails(dialog);
    if (!tree) return;
    QHeaderView* header = tree->header();
    // What the columns show, at their widest, as the file-system model writes it: sizes and
    // dates in the system's locale, types as the MIME database names them.
    const QLocale locale = QLocale::system();
    const QMimeDatabase db;
    const QStringList samples[] = {
        {},
        {locale.formattedDataSize(1023), locale.formattedDataSize(1023 * 1024 + 1000),
         locale.formattedDataSize(qint64(1023) * 1024 * 1024 + 1000 * 1024)},
        {db.mimeTypeForName(QStringLiteral("text/plain")).comment(),
         db.mimeTypeForName(QStringLiteral("application/xml")).comment(),
         QCoreApplication::translate("QAbstractFileIconProvider", "Folder")},
        {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat)},
    };
    const QFontMetrics metrics(tree->font());
    // The item's text margins on both sides, and room to breathe.
    const int padding = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) +
                        metrics.averageCharWidth() * 2;
    for (int column = 1; column < header->count() && column < int(std::size(samples)); ++column) {
        int width = std::max(header->sectionSize(column), header->sectionSizeHint(column));
        for (const QString& sample : samples[column])
            width = std::max(width, metrics.horizontalAdvance(sample) + padding);
        header->resizeSection(column, width);
    }
    // The panel grows (within its screen) by what the columns need beyond the list's own width,
    // so that all of them show without scrolling sideways.
    const int listWidth = header->length() + 2 * tree->frameWidth() +
                          tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const int extra = listWidth - tree->sizeHint().width();
    if (extra <= 0) return;
    const QSize hint = dialog->sizeHint();
    const QScreen* screen = dialog->screen();
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : hint.width() + extra;
    dialog->resize(std::min(hint.width() + extra, std::max(widest, hint.width())), hint.height());
}

bool isAllowedFile(const QString& path) {
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    return type.inherits(QStringLiteral("text/plain")) || type.inherits(QStringLiteral("application/xml"));
}

myNSPopUpOpen::myNSPopUpOpen(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, &myNSPopUpOpen::Action);
}

void myNSPopUpOpen::Action(int index) {
    chosenEncoding = EncodingSetting::OpenPopupMenuID2EncodingID(index);
}

myNSOpenPanel::myNSOpenPanel(const QString& startFolder, const OpenFile::Opening& opening)
    : host_(opening.host), detector_(opening.detector) {
    setAttribute(Qt::WA_DeleteOnClose);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly); // no new folders from here
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setProxyModel(new TextFilesOnly(this));
    if (!startFolder.isEmpty()) setDirectory(startFolder);
    setLabels(this);

    const Accessory accessory = makeAccessory(this, opening.chosenEncoding);
    popup_ = accessory.popup;
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(accessory.view, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignHCenter);
    fitDetailColumns(this);
    NameFieldInput::follow(this);

    connect(this, &QDialog::finished, this, &myNSOpenPanel::savePanelDidEnd);
    setModal(false);
    show();
}

void myNSOpenPanel::accept() {
    // The dialog takes the list's selection before the typed names, and while names are typed
    // its selection drifts from them when a filter stands between list and file system (every
    // other keystroke drops the files already matched). Typed names that the selection does not
    // spell out therefore decide alone.
    QListView* list = QtParts::fileDialogList(this);
    QLineEdit* nameField = QtParts::fileDialogNameField(this);
    if (list && list->selectionModel() && nameField && !nameField->text().isEmpty() &&
        nameField->text() != textOfSelection(list->selectionModel()))
        list->selectionModel()->clearSelection();
    QFileDialog::accept();
}

void myNSOpenPanel::savePanelDidEnd(int returnCode) {
    if (returnCode == 0) return;
    QStringList targets;
    for (const QString& file : selectedFiles()) {
        // A link reaches the opening as the file it points to.
        const QString target = QFileInfo(file).canonicalFilePath();
        targets.append(target.isEmpty() ? file : target);
    }
    // The choice comes from inside the dialog's own handlers (a key in the name field, perhaps
    // with its completion list still open): the openings (long work, perhaps a question) run once
    // those have returned and the panel is gone: they take what it was given and the encoding
    // chosen now.
    LongWork::later(nullptr, [targets, opening = OpenFile::Opening{host_, detector_, chosenEncoding()}] {
        for (const QString& target : targets)
            OpenFile::OpenFileStart(target, opening);
    });
}

EncodingID myNSOpenPanel::chosenEncoding() const {
    return popup_ ? popup_->chosenEncoding : EncodingID::Auto;
}

} // namespace OpenPanel
