/*
 * Routes each file or folder request either to an installed chooser or to the Qt dialog.
 * ChooseFiles makes that choice at every call, so SetFileChooser takes effect from the next
 * request on. Both choosers here write `chosen` only when they return true, so a cancel leaves the
 * caller's list as it was. The installed chooser and the dialog parent are shared by the whole
 * process and have no lock.
 */
#include "controls/FileChooser.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <cstdio>

namespace kvw {

namespace {

TFileChooser& InstalledChooser()
{
    static TFileChooser chooser;
    return chooser;
}

QPointer<QWidget>& DialogParent()
{
    // A QPointer turns null when the widget is destroyed, so a later dialog opens without a parent
    // instead of using a dangling one.
    static QPointer<QWidget> parent;
    return parent;
}

QFileDialog::FileMode FileModeOf(const TFileDialogRequest& request)
{
    // Folder wins over Save, and Save over MultiSelect: a save request names one file, which need
    // not exist yet.
    if (request.Folder)
        return QFileDialog::Directory;
    if (request.Save)
        return QFileDialog::AnyFile;
    return request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
}

bool QtFileDialog(const TFileDialogRequest& request, QStringList& chosen)
{
    QFileDialog dialog(DialogParent(), request.Title, request.InitialFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(DialogFilterToNameFilters(request.Filter));
    dialog.setDefaultSuffix(request.DefaultExtension);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(FileModeOf(request));
    dialog.setOption(QFileDialog::ShowDirsOnly, request.Folder);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = dialog.selectedFiles();
    return true;
}

}  // namespace

void SetFileChooser(TFileChooser chooser)
{
    InstalledChooser() = std::move(chooser);
}

void SetFileDialogParent(QWidget* parent)
{
    DialogParent() = parent;
}

bool ChooseFiles(const TFileDialogRequest& request, QStringList& chosen)
{
    return InstalledChooser() ? InstalledChooser()(request, chosen) : QtFileDialog(request, chosen);
}

bool DefaultAnswerFileChooser(const TFileDialogRequest& request, QStringList& chosen)
{
    // The extension is added before the checks, so that the existence test looks at the name that
    // would really be written: "trip" with "KV" is tested as "trip.KV".
    const QFileInfo proposed(WithDefaultExtension(QDir(request.InitialFolder).filePath(request.FileName),
                                                  request.DefaultExtension));
    // An existing file is refused only when the request asks for an overwrite prompt; without one
    // it is taken.
    const bool taken = request.Save && !request.Folder && !request.FileName.isEmpty() && proposed.dir().exists() &&
                       !proposed.isDir() && !(request.OverwritePrompt && proposed.exists());
    const QString answer = taken ? QStringLiteral("no display: taking \"%1\"").arg(proposed.absoluteFilePath())
                                 : QStringLiteral("no display: no file chosen");
    std::fputs(QStringLiteral("%1: %2\n").arg(request.Title, answer).toLocal8Bit().constData(), stderr);
    if (!taken)
        return false;
    chosen = QStringList{proposed.absoluteFilePath()};
    return true;
}

QStringList DialogFilterToNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over description and pattern pairs; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates patterns by spaces: "Data|*.A;*.B" becomes "Data (*.A *.B)". A name that
        // already has a parenthesis is kept as it is, and its own pattern part is then not used.
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString name = parts.at(i);
        filters.append(name.contains(QLatin1Char('(')) ? name : QStringLiteral("%1 (%2)").arg(name, patterns));
    }
    return filters;
}

QString WithDefaultExtension(const QString& fileName, const QString& defaultExtension)
{
    // Any suffix counts, not just the default one: "trip.v2" stays unchanged.
    if (fileName.isEmpty() || defaultExtension.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + defaultExtension;
}

}  // namespace kvw
