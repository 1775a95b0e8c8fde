#pragma once

// A file dialog answered as a user answers it.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>

namespace kvw::test {

// Chooses `files` in a shown file dialog (one name, or several each in double quotes; relative names
// are taken in the dialog's folder) and accepts it. QFileDialog::selectFile moves to the file's folder
// but leaves the name field as it was once the window system has activated the dialog and the field
// holds the focus; the field is then filled as typing fills it, so the answer never depends on when
// the activation came. A dialog without that field fails the test and is cancelled: accepting it
// could give the name it proposed instead of `files`.
inline void ChooseInFileDialog(QFileDialog& dialog, const QString& files)
{
    dialog.selectFile(files);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "the file dialog has no name field to type " << files.toStdString() << " into";
        QMetaObject::invokeMethod(&dialog, "reject");
        return;
    }
    name->setText(files);
    QMetaObject::invokeMethod(&dialog, "accept");
}

}  // namespace kvw::test
