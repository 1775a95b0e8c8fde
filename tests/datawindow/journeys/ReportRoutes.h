#pragma once

// The data window's own routes to a report, as a user takes them from the menus.

#include "controls/FileChooser.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"
#include "shell/KVWMainActions.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace kvw::test {

// File > Save to PDF of the active data window: the print dialog's Save button, then the file
// chooser that follows takes `file`.
inline void SaveReportFromMenu(TKVWMainActions& actions, const QString& file)
{
    SetFileChooser([file](const TFileDialogRequest& request, QStringList& files) {
        EXPECT_TRUE(request.Save);
        files = {file};
        return true;
    });
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<TKV6PrintToPrinterOrPDFFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
    });
    EXPECT_TRUE(actions.Trigger(QStringLiteral("SaveToPDF")));
    SetFileChooser({});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

}  // namespace kvw::test
