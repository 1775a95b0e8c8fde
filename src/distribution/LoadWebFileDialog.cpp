/*
 * Runs a modal chooser over the web store's folders and hands back the path the user picked.
 * DoLoadWebFileDialog fills the dialog from the settings, runs it and writes its layout and folder
 * back. SetCurrentWebFolder takes the folder's cache and starts a listing if that cache is still
 * unknown; progress comes back through the listeners the constructor installs, and ListingFinished
 * then redraws and starts a listing that had to wait. Paths are built by plain joining, so a
 * folder name must be empty or end in "/".
 */
#include "distribution/LoadWebFileDialog.h"

#include "datawindow/KV6DataWindowHost.h"
#include "distribution/QueuedJobs.h"
#include "distribution/WebFolderListModel.h"
#include "distribution/WebStoreRequests.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"
#include "controls/GridHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace kvw {

namespace {

constexpr int kHelpContext = 100007;
constexpr int kDialogErrorHelpContext = 100024;
constexpr int kOK = 1;
constexpr int kCancel = 2;
// The store's folders are named with "/", as the store and the recent-files list name them.
const QString kWebRoot = QStringLiteral("Web:/");

// The handler sits in a function-local static, built at the first call, so installing it does not
// depend on the order in which globals are set up.
std::function<void(int)>& HelpHandler()
{
    static std::function<void(int)> help;
    return help;
}

void ShowHelp()
{
    // With no handler installed, F1 and the Help button do nothing; calling an empty std::function
    // would throw.
    if (HelpHandler())
        HelpHandler()(kHelpContext);
}

// Gives the window that holds the MDI area, or null when there is no area yet; the dialog then
// opens without a parent.
QWidget* MainWindow()
{
    const QMdiArea* area = DataWindowHost().MDIArea;
    return area ? area->window() : nullptr;
}

}  // namespace

void SetWebFileDialogHelpHandler(std::function<void(int)> help)
{
    HelpHandler() = std::move(help);
}

TLoadWebFileDialog::TLoadWebFileDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TLoadWebFileDialog"));
    setWindowTitle(Translate(QStringLiteral("Load Web File")));
    // The model has to exist before BuildLayout, which gives it to the grid.
    FModel = new TWebFolderListModel(this);
    BuildLayout();
    // Installed after BuildLayout because the lambdas use the status bar, the tree and the model.
    SetWebListListeners({[this](int phase) { FStatus->showMessage(QLatin1Char(' ') + WebThreadPhaseName(phase)); },
                         [this](const QString& folder) { ListingFinished(folder); }});
}

TLoadWebFileDialog::~TLoadWebFileDialog()
{
    // The listeners hold `this` and are kept outside the dialog, so they are replaced by empty
    // ones here; a listing that ends later would otherwise call into a destroyed dialog.
    SetWebListListeners({});
}

void TLoadWebFileDialog::BuildLayout()
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Translate(QStringLiteral("Current Folder:"))));
    FFolderLabel = new QLabel;
    FFolderLabel->setObjectName(QStringLiteral("FolderLabel"));
    top->addWidget(FFolderLabel, 1);
    const auto tool = [this, top](const char* name, const char* hint, QStyle::StandardPixmap picture) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(Translate(QString::fromLatin1(hint)));
        button->setIcon(style()->standardIcon(picture));
        top->addWidget(button);
        return button;
    };
    connect(tool("MoveUpButton", "Move up one level", QStyle::SP_FileDialogToParent), &QToolButton::clicked, this,
            &TLoadWebFileDialog::MoveUpOneLevel);
    connect(tool("RefreshButton", "Refresh folder contents", QStyle::SP_BrowserReload), &QToolButton::clicked, this,
            &TLoadWebFileDialog::RefreshFolderContents);

    FTree = new QTreeWidget;
    FTree->setObjectName(QStringLiteral("FolderTreeView"));
    FTree->setHeaderHidden(true);
    FGrid = new QTableView;
    FGrid->setObjectName(QStringLiteral("FileListGrid"));
    FGrid->setModel(FModel);
    FGrid->verticalHeader()->hide();
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    // The filter sees the grid's key presses before the grid does, which lets eventFilter turn
    // Enter into Open.
    FGrid->installEventFilter(this);
    connect(FGrid, &QTableView::clicked, this, [this](const QModelIndex& index) { FileListGridClick(index.row()); });
    connect(FGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { FileListGridDblClick(index.row()); });
    FSplitter = new QSplitter;
    FSplitter->addWidget(FTree);
    FSplitter->addWidget(FGrid);
    FSplitter->setStretchFactor(1, 1);

    FFileName = new QComboBox;
    FFileName->setObjectName(QStringLiteral("FileNameBox"));
    FFileName->setEditable(true);
    // Without this, Enter in the box would add the typed text to the list, which holds the history
    // from the settings.
    FFileName->setInsertPolicy(QComboBox::NoInsert);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(Translate(QStringLiteral("File name:"))));
    name->addWidget(FFileName, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &ShowHelp);
    name->addWidget(buttons);
    FStatus = new QStatusBar;
    FStatus->setObjectName(QStringLiteral("StatusBar"));
    FStatus->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FSplitter, 1);
    layout->addLayout(name);
    layout->addWidget(FStatus);
}

void TLoadWebFileDialog::SetCurrentWebFolder(const QString& folder)
{
    FCurrentFolder = folder;
    FFolderLabel->setText(kWebRoot + folder);
    RefreshCurrentWebFolder();
    RebuildFolderTree();
}

// Points the model at the cache of the current folder and asks the store for a listing if the
// state is csUnknown. In any other state, a failed listing included, the grid shows what the cache
// holds and no request is made here.
void TLoadWebFileDialog::RefreshCurrentWebFolder()
{
    FCurrentCache = &LookUpWebFolderCache(FCurrentFolder, QueueNow());
    FModel->SetCache(FCurrentCache);
    if (FCurrentCache->Status != TCacheStatus::csUnknown)
        return;
    // Set before the start because ListingFinished looks for csLoading: if another listing is
    // still running, this mark is what gets the folder listed afterwards. FCurrentCache refers to
    // the cache entry itself, not to a copy, so the mark is seen there.
    FCurrentCache->Status = TCacheStatus::csLoading;
    FModel->Refresh();
    StartWebFolderList(FCurrentFolder);
}

void TLoadWebFileDialog::ListingFinished(const QString& folder)
{
    // A failed listing is told as one, with the store's reason.
    const TWebFolderCache* finished = FindWebFolderCache(folder);
    if (finished && finished->Status == TCacheStatus::csError)
        FStatus->showMessage(TranslateFormat(QStringLiteral("Error reading folder %s: %s"),
                                             {kWebRoot + folder, finished->ErrorText}));
    else
        FStatus->showMessage(Translate(QStringLiteral("Finished")));
    // A folder asked for while another listing ran is listed now.
    if (FCurrentCache && FCurrentCache->Status == TCacheStatus::csLoading && !WebListThreadRunning())
        StartWebFolderList(FCurrentFolder);
    // The folder that finished need not be the one on show, so tree and grid are both redrawn from
    // the caches whichever it was.
    RebuildFolderTree();
    FModel->Refresh();
}

void TLoadWebFileDialog::MoveUpOneLevel()
{
    SetCurrentWebFolder(SlashPathParentFolder(FCurrentFolder));
}

// The caches are invalidated before the lookup, since RefreshCurrentWebFolder starts a listing
// just for a cache in the csUnknown state. This covers the other folders' caches too, not just the
// one on show.
void TLoadWebFileDialog::RefreshFolderContents()
{
    InvalidateAllWebFolderCaches();
    RefreshCurrentWebFolder();
    FModel->Refresh();
}

void TLoadWebFileDialog::RebuildFolderTree()
{
    FTree->clear();
    auto* root = new QTreeWidgetItem(FTree, QStringList{kWebRoot});
    const TWebFolderCacheList& caches = WebFolderCacheList();
    for (int i = 0; i < caches.Count(); ++i) {
        const QString path = caches.Item(i).FolderPath;
        qsizetype start = 0;
        while (start < path.size()) {
            const qsizetype slash = path.indexOf(QLatin1Char('/'), start);
            // A piece keeps its slash: "a/b/" gives "a/" (0 to 2) and "b/" (2 to 4). With no slash
            // left the rest is one piece, so start reaches the end and the loop stops. An empty
            // path adds nothing.
            const qsizetype end = slash < 0 ? path.size() : slash + 1;
            new QTreeWidgetItem(root, QStringList{path.mid(start, end - start)});
            start = end;
        }
    }
    root->setExpanded(true);
}

void TLoadWebFileDialog::FileListGridClick(int row)
{
    const std::optional<TWebListingEntry> entry = FModel->EntryAt(row);
    // A click on a folder row leaves the typed name alone; a folder is opened by a double-click.
    if (entry && !entry->IsFolder)
        FFileName->setEditText(entry->Path);
}

void TLoadWebFileDialog::FileListGridDblClick(int row)
{
    const std::optional<TWebListingEntry> entry = FModel->EntryAt(row);
    if (!entry)
        return;
    if (entry->IsFolder) {
        // Joined without a separator: "Reports/" and "May/" give "Reports/May/", shown as
        // "Web:/Reports/May/".
        SetCurrentWebFolder(FCurrentFolder + entry->Path);
    } else {
        FFileName->setEditText(entry->Path);
        accept();
    }
}

bool TLoadWebFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            accept();
            // True ends the event here, so the grid does not act on the key as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLoadWebFileDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        // F5 redraws from the cache as it stands; the Refresh button is the one that invalidates
        // caches and may start a listing.
        FModel->Refresh();
        update();
        return;
    }
    QDialog::keyPressEvent(event);
}

int DoLoadWebFileDialog(QStringList& webPaths)
{
    // Cleared first, so that after a cancel the caller does not find its earlier paths in the
    // list.
    webPaths.clear();
    try {
        ProgramSettings& settings = GlobalSettings();
        TLoadWebFileDialog dialog(MainWindow());
        const WebLoadSettings& load = settings.WebLoad;
        dialog.resize(load.Width, load.Height);
        // The second pane gets what the first leaves, but at least 1: width 600 with a split of
        // 650 would give -50, and becomes 1.
        dialog.Splitter()->setSizes({load.Split, std::max(load.Width - load.Split, 1)});
        SetGridColWidthsFromText(*dialog.FileListGrid(), load.ColWidths);
        dialog.FileNameBox()->addItems(settings.Files.WebFilesHistory);
        // Set after addItems, because the first item added to an empty box becomes its text and
        // would replace the last file's name.
        dialog.FileNameBox()->setEditText(SlashPathFileName(WebPath(settings.Files.LastWebFile)));
        dialog.SetCurrentWebFolder(settings.Preferences.WebFolder);
        const int result = dialog.exec() == QDialog::Accepted ? kOK : kCancel;
        if (result == kOK) {
            settings.Files.LastWebFile = dialog.CurrentWebFolder() + dialog.FileNameBox()->currentText();
            webPaths << settings.Files.LastWebFile;
        }
        // Folder, column widths, size and split are kept after a cancel too; the last file and
        // webPaths change on OK alone.
        settings.Preferences.WebFolder = dialog.CurrentWebFolder();
        settings.WebLoad.ColWidths = GetGridColWidthsAsText(*dialog.FileListGrid());
        settings.WebLoad.Width = dialog.width();
        settings.WebLoad.Height = dialog.height();
        // `load` refers to the settings themselves, so load.Split is still the old split here and
        // stays in force if the splitter reports no sizes.
        settings.WebLoad.Split = dialog.Splitter()->sizes().value(0, load.Split);
        return result;
    } catch (const std::exception& e) {
        // A failure is recorded, shown to the user and then reported as a cancel, so callers have
        // just two results to handle.
        RecordException(QStringLiteral("DoLoadWebFileDialog"), QString::fromLocal8Bit(e.what()));
        ShowErrorDialog(Translate(QStringLiteral("Unable to open web file dialog")), kDialogErrorHelpContext);
        return kCancel;
    }
}

}  // namespace kvw
