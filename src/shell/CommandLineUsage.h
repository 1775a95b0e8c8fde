#pragma once

// The switches the program takes, as a Linux user asks for them ("--help", "-h", "/?"): printed on
// standard output before any window or display is looked for.

#include <QString>
#include <QStringList>

namespace kvw {

// True when any argument after the program's name asks for the list of switches.
bool IsUsageRequest(const QStringList& arguments);

QString CommandLineUsageText();

} // namespace kvw
