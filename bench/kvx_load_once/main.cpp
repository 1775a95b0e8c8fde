// The open's reference in a fresh process: one load of a data file, as the program's open calls it,
// and nothing else. Writes the load's milliseconds to the file named second; code 0 when it loaded.
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QFile>
#include <QString>

#include <chrono>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const QByteArray defaultKey = kvw::GetDefaultDigestKeyText();
    kvw::TKV6LoggerDataSet dataSet;
    QString detail;
    kvw::TKV6InterfaceResult result = 0;
    const auto start = std::chrono::steady_clock::now();
    kvw::LoadDataFileByExtension(fileName, defaultKey, false, detail, result, dataSet, {});
    const std::chrono::duration<double, std::milli> load = std::chrono::steady_clock::now() - start;
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (result != 0 || dataSet.SamplesLogged < 1 || !out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(load.count(), 'f', 3));
    return 0;
}
