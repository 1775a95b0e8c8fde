/*
 * Gives tests their file paths, Python runs, raw file access, exact number texts and a folder that
 * refuses writes. Macros set by the build supply the source, fixture and binary folders and the
 * interpreter. WorkbookCells goes through RunPython and turns the JSON it printed into a map.
 * RunPython reports failure by negative codes, while WorkbookCells and WriteFileBytes report it to
 * gtest.
 */
#include "support/TestSupport.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>
#include <string>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kvw::test {

QString FixturePath(const QString& relative)
{
    return QStringLiteral(KVW_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

QString ArtefactPath(const QString& relative)
{
    const QByteArray chosen = qgetenv("KVW_ARTEFACTS");
    const QString folder = chosen.isEmpty() ? QStringLiteral(KVW_BINARY_DIR "/artefacts") : QString::fromLocal8Bit(chosen);
    const QString path = folder + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

// Negative results are not the script's own: -1 means it did not start, -2 that it was still
// running after 120 seconds, -3 that it crashed. With -1 and -2 `output` stays as it was.
int RunPython(const QString& script, const QStringList& arguments, QByteArray* output, const QByteArray& input)
{
    QProcess process;
    QStringList all{QStringLiteral(KVW_SOURCE_DIR) + QStringLiteral("/tests/") + script};
    all += arguments;
    process.start(QStringLiteral(KVW_PYTHON), all);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    // Gives the script its end of input; one that reads to the end would otherwise wait until the
    // time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return -2;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

std::map<std::pair<int, int>, QJsonObject> WorkbookCells(const QString& path)
{
    QByteArray dump;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. Output that is no
    // JSON then gives an empty map.
    EXPECT_EQ(RunPython(QStringLiteral("datafiles/xls_dump.py"), {path}, &dump), 0) << dump.toStdString();
    std::map<std::pair<int, int>, QJsonObject> cells;
    for (const QJsonValue& v : QJsonDocument::fromJson(dump).object().value(QStringLiteral("cells")).toArray()) {
        const QJsonObject cell = v.toObject();
        cells[{cell.value(QStringLiteral("row")).toInt(), cell.value(QStringLiteral("col")).toInt()}] = cell;
    }
    return cells;
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

QString ExactlyRoundedText(double value, int decimals)
{
    // A double's exact expansion has at most 1074 decimals; 80 hold every value a test prints.
    char digits[400];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed, 80).ptr;
    std::string text(digits, end);
    const std::size_t point = text.find('.');
    // The first dropped digit decides alone: 5 or more means at least half, so 0.125 at two
    // decimals gives 0.13.
    bool carry = text[point + 1 + std::size_t(decimals)] >= '5';
    text.resize(point + 1 + std::size_t(decimals));
    // Carries leftwards past the point: 9.96 at one decimal is cut to "9.9", becomes "0.0" with a
    // carry left over, and the '1' put in front makes "10.0".
    for (std::size_t i = text.size(); carry && i-- > 0;) {
        if (text[i] == '.')
            continue;
        carry = text[i] == '9';
        text[i] = carry ? '0' : char(text[i] + 1);
    }
    if (carry)
        text.insert(text.begin(), '1');
    if (decimals == 0)
        text.pop_back();
    // A value rounded to zero loses its sign: -0.04 at one decimal gives "0.0".
    const bool zero = text.find_first_of("123456789") == std::string::npos;
    return QString::fromStdString(std::signbit(value) && !zero ? '-' + text : text);
}

unsigned FilePermissionBits(const QString& fileName)
{
    // Zeroed first, so a file that stat cannot reach reads as 0.
    struct stat info {};
    ::stat(QFile::encodeName(fileName).constData(), &info);
    return info.st_mode & 0777;
}


namespace {

bool SetImmutable(const QByteArray& path, bool on)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes this one bit of the flags just read, so the folder's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

TUnwritableFolder::TUnwritableFolder(const QString& path) : path_(QFile::encodeName(path))
{
    if (::geteuid() == 0) {
        immutable_ = SetImmutable(path_, true);
        active_ = immutable_;
    } else {
        active_ = ::chmod(path_.constData(), 0555) == 0;
    }
}

TUnwritableFolder::~TUnwritableFolder()
{
    // Must run before the folder is removed, since even root cannot delete entries from an
    // immutable folder.
    if (immutable_)
        SetImmutable(path_, false);
    else if (active_)
        ::chmod(path_.constData(), 0755);
}

}  // namespace kvw::test
