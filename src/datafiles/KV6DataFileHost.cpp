/*
 * Keeps one process-wide pointer to the shell that data-file saves report to, and answers with a
 * do-nothing object while that pointer is null, so callers of DataFileShell never have to test for
 * null.
 */
#include "datafiles/KV6DataFileHost.h"

namespace kvw {

namespace {

class TNoDataFileShell final : public IKV6DataFileShell {
public:
    void LogEventSuccess(const QString&) override {}
    void LogEventError(const QString&) override {}
    void AddToRecentFiles(const QString&) override {}
    bool DoSaveFileDialog(const TSaveFileDialogRequest&, QString&) override { return false; }
};

TNoDataFileShell& NoShell()
{
    static TNoDataFileShell shell;
    return shell;
}

IKV6DataFileShell* installedShell = nullptr;

}  // namespace

IKV6DataFileShell& DataFileShell()
{
    return installedShell != nullptr ? *installedShell : NoShell();
}

void SetDataFileShell(IKV6DataFileShell* shell)
{
    installedShell = shell;
}

}  // namespace kvw
