#pragma once

#include <QString>
#include <QStringList>

namespace kvw {

// The scanner the command line is parsed with: one process-wide state (buffer, current character,
// 1-based position of the next character, last token), used on the GUI thread only.
//
// Separators are NUL, TAB, blank and ",". Bare string tokens take the printable ASCII characters
// except "/", ";", "<", ">" and "|", plus every character from U+00A0 up, so that non-ASCII file
// names pass intact. Inside quotes every printable character is taken, "/" included, so Linux paths
// pass when quoted; `CommandLineFromArguments` quotes them that way.

// Joins the process arguments (program first) into one command line: the program is quoted, an
// argument that is a plain option, number or identifier stays bare, one the user quoted stays as
// given, and any other argument is put in double quotes (single quotes when it holds a double one).
QString CommandLineFromArguments(const QStringList& arguments);

// Loads the process's command line (from QCoreApplication::arguments()).
void LoadCommandLineTokens();
// The buffer becomes the command line without the program's name: a leading quoted name up to its
// closing quote, else everything up to the first blank; the rest trimmed.
void LoadCommandLineTokensFrom(const QString& commandLine);

void SetTokenBuffer(const QString& text);
// Overwrites and empties the buffer (it may hold a pass phrase) once parsing is done.
void ClearTokenBuffer();
void TokenNextChar();
void SkipSeparators();

QString ReadIdentifierToken();
QString ReadIdentifierUpper();
QString ReadStringToken();
qint32 ReadNumberToken();
QString ReadQuotedLiteralToken();
QString ReadNextToken();

QChar TokenCurrentChar();
qsizetype TokenPosition();
QString CurrentToken();
QString TokenBufferText();  // the buffer without its closing NUL

}  // namespace kvw
