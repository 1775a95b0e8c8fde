#include "datawindow/KV6PreviousFilesListRoutines.h"

#include "foundation/StringUtilities.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace kvw {

namespace {

enum Item {
    ItemFileName, ItemLastUsed, ItemTop, ItemLeft, ItemWidth, ItemHeight, ItemWindowState,
    ItemLeftTime, ItemTopValue, ItemPixelsPerDay, ItemPixelsPerValue, ItemStart, ItemEnd, ItemCursor
};

constexpr int kMaximumWindowState = 2;

}  // namespace

QString PreviousFilesEntryToLine(const TPreviousFilesListEntry& entry)
{
    TItemStringList items;
    items.PutItem(ItemFileName, entry.FileName);
    items.PutFloat(ItemLastUsed, entry.LastUsed);
    items.PutInteger(ItemTop, entry.Top);
    items.PutInteger(ItemLeft, entry.Left);
    items.PutInteger(ItemWidth, entry.Width);
    items.PutInteger(ItemHeight, entry.Height);
    items.PutInteger(ItemWindowState, entry.WindowState);
    items.PutFloat(ItemLeftTime, entry.GraphLDSDateTimeAtLeft);
    items.PutFloat(ItemTopValue, entry.GraphLoggedValueAtTop);
    items.PutFloat(ItemPixelsPerDay, entry.GraphPixelsPerDay);
    items.PutFloat(ItemPixelsPerValue, entry.GraphPixelsPerLoggedValue);
    items.PutInteger(ItemStart, entry.StartSample);
    items.PutInteger(ItemEnd, entry.EndSample);
    items.PutInteger(ItemCursor, entry.CursorSample);
    return items.CommaText();
}

TPreviousFilesListEntry PreviousFilesEntryFromLine(const QString& line)
{
    TItemStringList items;
    items.SetCommaText(line);
    TPreviousFilesListEntry entry;
    entry.FileName = items.GetItem(ItemFileName);
    entry.LastUsed = items.GetFloat(ItemLastUsed);
    entry.Top = items.GetInteger(ItemTop);
    entry.Left = items.GetInteger(ItemLeft);
    entry.Width = items.GetInteger(ItemWidth);
    entry.Height = items.GetInteger(ItemHeight);
    const int state = items.GetInteger(ItemWindowState);
    entry.WindowState = (state >= 0 && state <= kMaximumWindowState) ? static_cast<std::uint8_t>(state) : 0;
    entry.GraphLDSDateTimeAtLeft = items.GetFloat(ItemLeftTime);
    entry.GraphLoggedValueAtTop = items.GetFloat(ItemTopValue);
    entry.GraphPixelsPerDay = items.GetFloat(ItemPixelsPerDay);
    entry.GraphPixelsPerLoggedValue = items.GetFloat(ItemPixelsPerValue);
    entry.StartSample = items.GetInteger(ItemStart);
    entry.EndSample = items.GetInteger(ItemEnd);
    entry.CursorSample = items.GetInteger(ItemCursor);
    return entry;
}

bool TPreviousFilesList::GetEntry(int index, TPreviousFilesListEntry& entry) const
{
    if (index < 0 || index >= Count())
        return false;
    entry = PreviousFilesEntryFromLine(lines_.at(index));
    return true;
}

void TPreviousFilesList::InsertEntry(int index, const TPreviousFilesListEntry& entry)
{
    lines_.insert(std::clamp(index, 0, Count()), PreviousFilesEntryToLine(entry));
    while (Count() > std::max(capacity_, 0))
        lines_.removeLast();
}

void TPreviousFilesList::DeleteEntry(int index)
{
    if (index >= 0 && index < Count())
        lines_.removeAt(index);
}

int TPreviousFilesList::FindInPreviousFilesList(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (CommaTextItem(lines_.at(i), ItemFileName).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TPreviousFilesList::Remember(const TPreviousFilesListEntry& entry)
{
    const int existing = FindInPreviousFilesList(entry.FileName);
    if (existing >= 0)
        DeleteEntry(existing);
    InsertEntry(0, entry);
}

bool TPreviousFilesList::LoadPreviousFilesList(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    TCommaTextStringList text;
    text.SetText(QString::fromUtf8(bytes));
    QStringList lines;
    for (const QString& line : std::as_const(text))
        if (!line.isEmpty() && lines.size() < std::max(capacity_, 0))
            lines.append(line);
    lines_ = lines;
    return true;
}

bool TPreviousFilesList::SavePreviousFilesList(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = TCommaTextStringList(lines_).Text().toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

}  // namespace kvw
