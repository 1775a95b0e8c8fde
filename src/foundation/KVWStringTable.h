#pragma once

#include <QString>

namespace kvw {

// The user-interface string table: 16-bit ids, one block of 2000 per language. A text of base id n
// in language L (1..8) has the id n + 2000 x (L - 1). The blocks are compiled in as resources
// ":/strings/KVWStrings_<code>.txt" (English, and what has been translated so far); an id a block
// lacks, or holds empty, counts as absent.
inline constexpr int kStringTableBlockSize = 2000;
inline constexpr int kLanguageCount = 8;

// The two-letter code of a language 1..8 (index 0 and out-of-range values give "EN").
QString LanguageCode(int language);

// The text of a full id, empty when absent.
QString StringTableEntry(int id);

// Replaces one language's block with the entries of a file in the table's format
// (lines "base id<TAB>text", "#" comments); false when the file cannot be read.
bool LoadStringTableBlock(int language, const QString& fileName);
// Back to the compiled-in blocks.
void ResetStringTable();

}  // namespace kvw
