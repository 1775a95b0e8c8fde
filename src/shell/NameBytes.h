#pragma once

// File names are text in the program: a name whose bytes are no UTF-8 would be read with
// replacement characters, and a save would then write under another name than the one given, or
// the program's folders would be made beside the user's home instead of in it. Such names are
// refused before anything is read or written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace kvw {

// True when the bytes come back unchanged from the text the program holds of them.
bool NameBytesAreText(const QByteArray& bytes);

// The first argument (argv[0] is not looked at), environment value or current folder whose bytes
// are no text, told as the refusal the user reads; empty when there is none. `environment` holds
// (name, value) pairs; a variable that is not set is left out.
QString UnrepresentableNameText(const QList<QByteArray>& arguments,
                                const QList<std::pair<QByteArray, QByteArray>>& environment,
                                const QByteArray& currentFolder);

// The same for this process: its arguments, the variables that place its folders, and the
// current folder.
QString UnrepresentableNameTextOfProcess(int argc, char** argv);

} // namespace kvw
