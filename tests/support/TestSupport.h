#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvw::test {

// Path of a file under tests/fixtures.
QString FixturePath(const QString& relative);

// Runs /usr/bin/python3 with a script under tests/ and the given arguments; returns its exit code
// and fills stdout. Standard input is fed from `input`.
int RunPython(const QString& script, const QStringList& arguments, QByteArray* output = nullptr,
              const QByteArray& input = {});

}  // namespace kvw::test
