#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <utility>

namespace kvw::test {

// Path of a file under tests/fixtures.
QString FixturePath(const QString& relative);

// Where a test leaves a file for people to look at (a grab, a report): `relative` under the build
// folder's artefacts, or under KVW_ARTEFACTS where set, so that a program run a second time (in
// another locale) beside the first writes and reads back its own files. Makes the folder.
QString ArtefactPath(const QString& relative);

// Runs /usr/bin/python3 with a script under tests/ and the given arguments; returns its exit code
// and fills stdout. Standard input is fed from `input`.
int RunPython(const QString& script, const QStringList& arguments, QByteArray* output = nullptr,
              const QByteArray& input = {});

// The cells of a workbook as xlrd reads them (tests/datafiles/xls_dump.py), by (row, column).
std::map<std::pair<int, int>, QJsonObject> WorkbookCells(const QString& path);

// Whole contents of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& fileName);
// Creates or replaces a file with `bytes`; a file that cannot be opened fails the test.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);
// A correct reader's fixed-point text of a double: its exact binary value's decimal digits rounded
// half away from zero at `decimals` (0..9); "." as the decimal point.
QString ExactlyRoundedText(double value, int decimals);
// Permission bits (rwx for owner, group and others) of a file.
unsigned FilePermissionBits(const QString& fileName);

// Makes a folder one may not write into for as long as it lives, root included: root gets the
// folder's immutable attribute (root passes every permission check), others lose the write bits.
// Active() is false where the file system cannot do it.
class TUnwritableFolder {
public:
    explicit TUnwritableFolder(const QString& path);
    ~TUnwritableFolder();
    TUnwritableFolder(const TUnwritableFolder&) = delete;
    TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;
    bool Active() const { return active_; }

private:
    QByteArray path_;
    bool immutable_ = false;
    bool active_ = false;
};

}  // namespace kvw::test
