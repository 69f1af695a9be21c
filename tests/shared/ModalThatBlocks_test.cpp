// The modal window that blocks a window: an application-modal one blocks every window but itself
// and the windows on it, a sheet the windows of its own window's line and no other; a hidden one
// blocks nothing.
#include "shared/ui/ModalThatBlocks.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Chooses the kind of modal dialog a case opens: ApplicationModal and Hidden get no parent and
// application modality, ApplicationModalOnFirst gets first as parent, and the two Sheet cases are
// window-modal on first or second. Hidden is built like ApplicationModal but is never shown.
enum class Modal { ApplicationModal, ApplicationModalOnFirst, SheetOnFirst, SheetOnSecond, Hidden };
// The order here must match the targets array in the test body, which is indexed by int(target);
// None picks its trailing nullptr, so a new target goes into both lists at the same place.
enum class Target { First, Second, WindowOnFirst, OlderSheetOnFirst, TheModal, WindowOnTheModal, None };

// One row of the table; blocked means modalThatBlocks must return the case's modal dialog, and
// false means nullptr.
struct Case {
    const char* name;
    Modal modal;
    Target target;
    bool blocked;
};

// gtest uses this to print a failing parameter as its name rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// For example SheetOnSecond with OlderSheetOnFirst expects nullptr: the modal is window-modal on
// second, while olderSheet sits on first's line.
const Case kCases[] = {
    {"ApplicationModalBlocksAWindow", Modal::ApplicationModal, Target::First, true},
    {"ApplicationModalBlocksAnotherWindow", Modal::ApplicationModal, Target::Second, true},
    {"ApplicationModalBlocksAWindowOnAWindow", Modal::ApplicationModal, Target::WindowOnFirst, true},
    {"ApplicationModalBlocksAnOlderSheet", Modal::ApplicationModal, Target::OlderSheetOnFirst, true},
    {"ApplicationModalLeavesItself", Modal::ApplicationModal, Target::TheModal, false},
    {"ApplicationModalLeavesAWindowOnIt", Modal::ApplicationModal, Target::WindowOnTheModal, false},
    {"ApplicationModalOnAWindowBlocksIt", Modal::ApplicationModalOnFirst, Target::First, true},
    {"ApplicationModalOnAWindowBlocksAnother", Modal::ApplicationModalOnFirst, Target::Second, true},
    {"SheetBlocksItsWindow", Modal::SheetOnFirst, Target::First, true},
    {"SheetBlocksAWindowOnItsWindow", Modal::SheetOnFirst, Target::WindowOnFirst, true},
    {"SheetBlocksAnOlderSheetOfItsWindow", Modal::SheetOnFirst, Target::OlderSheetOnFirst, true},
    {"SheetLeavesAnotherWindow", Modal::SheetOnFirst, Target::Second, false},
    {"SheetLeavesItself", Modal::SheetOnFirst, Target::TheModal, false},
    {"SheetLeavesAWindowOnIt", Modal::SheetOnFirst, Target::WindowOnTheModal, false},
    {"SheetOfAnotherWindowLeavesAWindow", Modal::SheetOnSecond, Target::First, false},
    {"SheetOfAnotherWindowLeavesItsOlderSheet", Modal::SheetOnSecond, Target::OlderSheetOnFirst, false},
    {"SheetOfAnotherWindowBlocksItsWindow", Modal::SheetOnSecond, Target::Second, true},
    {"HiddenModalBlocksNothing", Modal::Hidden, Target::Second, false},
    {"NoWindowIsNotBlocked", Modal::ApplicationModal, Target::None, false},
};

class ModalThatBlocksTest : public testing::TestWithParam<Case> {};

TEST_P(ModalThatBlocksTest, Answers) {
    const Case& c = GetParam();
    // Stack objects are destroyed in reverse order, so each child declared after its parent is
    // destroyed first and leaves the parent's child list before the parent deletes its children.
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    QWidget windowOnFirst(&first, Qt::Window);
    windowOnFirst.show();
    // Shown before the modal window, as a first alert below a second one.
    QDialog olderSheet(&first);
    olderSheet.setWindowModality(Qt::WindowModal);
    olderSheet.show();

    // SheetOnSecond gives second, ApplicationModal and Hidden give no parent, and
    // ApplicationModalOnFirst and SheetOnFirst give first.
    QWidget* parent = c.modal == Modal::SheetOnSecond                                  ? &second
                      : c.modal == Modal::ApplicationModal || c.modal == Modal::Hidden ? nullptr
                                                                                       : &first;
    QDialog modal(parent);
    const bool sheet = c.modal == Modal::SheetOnFirst || c.modal == Modal::SheetOnSecond;
    modal.setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    if (c.modal != Modal::Hidden) modal.show();
    // Shown in every case, Hidden included; Qt::Window makes it a separate top-level window owned
    // by the modal dialog.
    QWidget windowOnTheModal(&modal, Qt::Window);
    windowOnTheModal.show();

    // For example Target::WindowOnFirst, value 2, selects &windowOnFirst, and None, value 6,
    // selects nullptr.
    const QWidget* targets[] = {&first, &second,           &windowOnFirst, &olderSheet,
                                &modal, &windowOnTheModal, nullptr};
    EXPECT_EQ(modalThatBlocks(targets[int(c.target)]), c.blocked ? &modal : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalThatBlocksTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // gtest requires each of these names to be unique and made only of
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
