#pragma once

// The main window's commands, made once as QActions and arranged into the menu bar, the user
// toolbars and the main popup menu. A command shows only once an area has bound its routine, so
// the program offers only what works; one call sets every command's enabled and checked state.
//
// Command names (KVWMainCommandTable.cpp holds captions, keys, help contexts and pictures):
//   File:     QueryLogger ReadLogger OpenFile ClearRecentFiles RecentFile1..RecentFile36 SaveFile
//             SaveFileAs SaveToPDF Print CloseFile CloseAll DeleteFile AddComment EditComments
//             EmailKVFile EmailPDFFile EmailKVAndPDFFiles EmailAllKVFiles EmailAllPDFFiles
//             EmailAllKVAndPDFFiles CopyToExcel Export ExportAll Exit
//   File toolbar only: EmailDataFile SaveToWeb SavePDFToWeb LoadFromWeb
//   Program:  ProgramParameters StartLogger StopLogger ReuseLogger AutoMode
//   View:     ToolbarsLockNote ToolbarFile ToolbarProgram ToolbarCopy ToolbarGraph ToolbarGoTo
//             ViewSummary ViewGraph ViewStatistics ViewValues Units ChannelTemperature ChannelHumidity
//             ChannelTemperatureAndHumidity ChannelTemperature2 ChannelTemperatureAndTemperature2
//             GoToSample GoToMaximum GoToMinimum FindTrace GoToFirstSample GoToLastSample
//             GoToStartSample GoToEndSample GoToNextMarker GoToPreviousMarker ZoomAll ZoomInX ZoomOutX
//             ZoomInY ZoomOutY ZoomBetweenStartAndEndSamples ZoomWindowToPresets
//             ZoomAllWindowsToThisOne ZoomAllWindowsToPresets AssignZoomPresets EditZoomPresets
//             SetStartSample SetEndSample Info Cascade TileVertically TileHorizontally WindowNone
//             Window0..Window9
//             (ViewAddComment, ViewEditComments and CloseWindow are second items of AddComment,
//             EditComments and CloseFile: bind those.)
//   Copy and Graph toolbars only: SelectAllSamples CopyValuesToClipboard SelectGraphView
//   Go to toolbar: DoGoToSample
//   Options:  OptionsGeneral OptionsCOMPort OptionsFileSaving OptionsDateFormatting OptionsExport
//             OptionsSummary OptionsStatistics OptionsGraph OptionsValues OptionsView OptionsDefaults
//             OptionsCommentLabels OptionsPrinting OptionsAutoMode OptionsEmail OptionsWeb
//             OptionsLanguage OptionsSystem
//   Help:     HelpContents HelpIndex HelpSearch HelpHowDoI HelpCommonProblems HelpAsPDF HelpOnTheWeb
//             About
// Menus by name: File Program View Options Help, and the submenus RecentFiles Email Toolbars GoTo
// Zoom; the main popup is Popup. Toolbars by name: MenuToolbar FileToolbar ProgramToolbar
// CopyToolbar GraphToolbar GotoSampleToolbar.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

namespace kvw {

class TKVWMainActions : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void()>;
    using TRule = std::function<bool()>;

    // Makes every command, menu and toolbar in the window; all commands start hidden.
    explicit TKVWMainActions(QMainWindow& window);
    ~TKVWMainActions() override;

    // Gives a command its routine and shows it in every menu and toolbar that hold it. `enabled`
    // and `checked`, when given, are asked by UpdateCommandStates. Binding an unknown name is a
    // programming error and throws std::invalid_argument.
    void Bind(const QString& name, THandler handler, TRule enabled = {}, TRule checked = {});
    bool IsBound(const QString& name) const;

    // The command's action (the one its menu item and toolbar button share); nullptr when unknown.
    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QToolBar* Toolbar(const QString& name) const;
    QMenuBar* MenuBar() const { return FMenuBar; }
    // The toolbars a user sees and arranges, the menu bar's first.
    std::vector<QToolBar*> Toolbars() const;
    int HelpContext(const QString& name) const;
    // Whether any command on the toolbar works (the menu bar's toolbar always counts).
    bool ToolbarHasCommands(const QToolBar& toolbar) const;
    // The name of the command an action runs (a second item gives its own name).
    QString CommandName(const QAction* action) const;

    // Runs a bound, enabled command as its menu item would; false when it did not run.
    bool Trigger(const QString& name);

    // Sets every bound command's enabled and checked state from its rules. Runs when a menu
    // opens and when the active data window changes; call it too when an operation starts or ends.
    void UpdateCommandStates();

Q_SIGNALS:
    // After UpdateCommandStates: for captions that follow the program's state.
    void CommandStatesUpdated();

protected:
    // F1 on an open menu: the topic of the item under the cursor, else of the menu.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TCommand {
        QAction* Action = nullptr;
        QString SameAs;
        int HelpContext = 0;
        THandler Handler;
        TRule Enabled;
        TRule Checked;
        bool Bound = false;
    };

    void CreateCommands();
    QMenu* CreateMenu(const QString& name);
    void CreateMenuBar();
    void CreateToolbars();
    void Run(const QString& name);
    const TCommand* Target(const QString& name) const;
    void UpdateVisibility();
    // Only the menus that hold the action, up to the menu bar's: a bind need not walk every menu.
    void UpdateVisibilityAround(const QAction* action);
    bool UpdateMenuVisibility(QMenu* menu);

    QMainWindow& FWindow;
    QHash<QString, TCommand> FCommands;
    // Each command's name by its action: asked for every menu item whenever visibility is updated.
    QHash<const QAction*, QString> FNames;
    QHash<QString, QMenu*> FMenus;
    QHash<QString, QToolBar*> FToolbars;
    std::vector<QString> FToolbarOrder;
    QMenuBar* FMenuBar = nullptr;
};

}  // namespace kvw
