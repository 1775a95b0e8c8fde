#pragma once

// "Load Web File": a file chooser over the web store's folders. A folder tree, a grid of the folder
// on show, a file-name box and Open/Cancel; listings come from the folder cache and the listing
// thread, whose phases show in the status bar.

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QSplitter;
class QStatusBar;
class QTableView;
class QTreeWidget;

namespace kvw {

class TWebFolderListModel;
struct TWebFolderCache;

class TLoadWebFileDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLoadWebFileDialog(QWidget* parent = nullptr);
    ~TLoadWebFileDialog() override;

    void SetCurrentWebFolder(const QString& folder);
    QString CurrentWebFolder() const { return FCurrentFolder; }
    void RefreshCurrentWebFolder();
    void MoveUpOneLevel();
    void RefreshFolderContents();

    // What a click and a double-click on a grid row do.
    void FileListGridClick(int row);
    void FileListGridDblClick(int row);

    QTableView* FileListGrid() const { return FGrid; }
    QTreeWidget* FolderTreeView() const { return FTree; }
    QComboBox* FileNameBox() const { return FFileName; }
    QLabel* FolderLabel() const { return FFolderLabel; }
    QStatusBar* StatusBar() const { return FStatus; }
    QSplitter* Splitter() const { return FSplitter; }
    TWebFolderListModel& Model() const { return *FModel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void RebuildFolderTree();
    void ListingFinished(const QString& folder);

    QString FCurrentFolder;
    TWebFolderCache* FCurrentCache = nullptr;
    TWebFolderListModel* FModel = nullptr;
    QLabel* FFolderLabel = nullptr;
    QSplitter* FSplitter = nullptr;
    QTreeWidget* FTree = nullptr;
    QTableView* FGrid = nullptr;
    QComboBox* FFileName = nullptr;
    QStatusBar* FStatus = nullptr;
};

// The dialog with the [Web Load] size, split and columns, the history of web file names and the
// folder of [Preferences] Web Folder; 1 (OK) with the chosen web path, or 2 (Cancel).
int DoLoadWebFileDialog(QStringList& webPaths);

// Help for the dialog's F1 and Help button; the shell installs it.
void SetWebFileDialogHelpHandler(std::function<void(int helpContext)> help);

}  // namespace kvw
