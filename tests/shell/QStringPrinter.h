/*
 * Gives GoogleTest PrintTo overloads, found by argument-dependent lookup, so a failed comparison
 * shows Qt strings in quotes.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// An empty list prints as {""}, just like a list of one empty string.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << '}';
}
