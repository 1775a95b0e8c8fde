#pragma once

// The "Program Error" and "Send Diagnostics Report" dialog: show, save or send the report,
// close the program, or carry on.

#include "shell/ExceptionReports.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kvw {

class TSendDiagnosticsReportDialog : public QDialog {
public:
    TSendDiagnosticsReportDialog(TDiagnosticsReport& report, const TReportDialogRequest& request,
                                 QWidget* parent = nullptr);

    static const QString kPlaceholder;

    QString GetAdditionalDetailsText() const;
    void ShowReport();
    void SaveReport(const QString& fileName);  // empty: ask for one
    bool SendReport();                         // false keeps the dialog open
    void ExitProgram();

    // Ends the program at once, without saving; tests replace it.
    static void SetCloseApplication(std::function<void()> close);

    QPlainTextEdit* Memo() const { return FMemo; }
    QPushButton* SendButton() const { return FSend; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDiagnosticsReport& FReport;
    TReportDialogRequest FRequest;
    QPlainTextEdit* FMemo = nullptr;
    QPushButton* FSend = nullptr;
    bool FPlaceholderShown = true;
};

// The presenter the shell installs with SetReportDialogPresenter.
void ShowSendDiagnosticsReportDialog(TDiagnosticsReport& report, const TReportDialogRequest& request);

// What the program entry calls once its QApplication exists: terminate and signal handlers,
// the report dialog, the Yes/No question of the user report, and a crash left by the last run
// shown as an exception report.
void InstallExceptionReporting();

}  // namespace kvw
