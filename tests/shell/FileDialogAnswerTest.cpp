#include "support/Deadline.h"
#include "support/FileDialogAnswer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kvw {
namespace {

// A save dialog as the program shows one, proposing a name of its own.
void ShowProposing(QFileDialog& dialog, const QString& proposed)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(proposed);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

// What the tests answer a file dialog with is the name the program gets, never the one the dialog
// proposed; a dialog the answer cannot be typed into fails the test and is cancelled.
TEST(FileDialogAnswer, TheNameTypedIsTheNameTakenOrTheTestFails)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QFileDialog typed(nullptr, QString(), folder.path());
    ShowProposing(typed, QStringLiteral("proposed.pdf"));
    test::ChooseInFileDialog(typed, QStringLiteral("chosen.pdf"));
    ASSERT_TRUE(test::HoldsWithin([&typed] { return !typed.isVisible(); }, test::kEventDeadline, test::HandleEvents));
    EXPECT_EQ(typed.result(), QDialog::Accepted);
    EXPECT_EQ(typed.selectedFiles(), QStringList{folder.filePath(QStringLiteral("chosen.pdf"))});

    QFileDialog fieldless(nullptr, QString(), folder.path());
    ShowProposing(fieldless, QStringLiteral("proposed.pdf"));
    auto* name = fieldless.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setObjectName(QStringLiteral("renamed"));  // as a dialog of another make would hold it
    EXPECT_NONFATAL_FAILURE(test::ChooseInFileDialog(fieldless, QStringLiteral("chosen.pdf")), "no name field");
    ASSERT_TRUE(
        test::HoldsWithin([&fieldless] { return !fieldless.isVisible(); }, test::kEventDeadline, test::HandleEvents));
    EXPECT_EQ(fieldless.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kvw
