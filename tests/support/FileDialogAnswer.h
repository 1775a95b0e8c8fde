#pragma once

// A file dialog answered as a user answers it.

#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>

namespace kvw::test {

// Chooses `files` in a shown file dialog (one name, or several each in double quotes; relative names
// are taken in the dialog's folder) and accepts it. QFileDialog::selectFile moves to the file's folder
// but leaves the name field as it was once the window system has activated the dialog and the field
// holds the focus; the field is then filled as typing fills it, so the answer never depends on when
// the activation came.
inline void ChooseInFileDialog(QFileDialog& dialog, const QString& files)
{
    dialog.selectFile(files);
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(files);
    QMetaObject::invokeMethod(&dialog, "accept");
}

}  // namespace kvw::test
