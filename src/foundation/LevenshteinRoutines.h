#pragma once

#include <QString>

namespace kvw {

// Levenshtein distance: insertions, deletions and substitutions each cost 1. With `ignoreCase`
// the letters a..z count as A..Z.
int EditDistance(const QString& a, const QString& b, bool ignoreCase);

// 1 - distance / length of the longer text; 1.0 for two empty texts. With `ignoreCase` both texts
// are first upper-cased by the locale's rules; the distance always ignores ASCII case.
double TextSimilarity(const QString& a, const QString& b, bool ignoreCase);

}  // namespace kvw
