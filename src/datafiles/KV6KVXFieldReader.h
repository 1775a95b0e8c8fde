#pragma once

// Reading the header and body of a KVX file into a data set, shared by the XML and JSON forms.
// Each form supplies its elements through TKVXReadNode.

#include "datafiles/KV6KVXFileDeclarations.h"

#include <memory>
#include <optional>
#include <vector>

namespace kvw {

class TKVXReadNode {
public:
    virtual ~TKVXReadNode() = default;
    // A value's text; nullopt when the element is missing.
    virtual std::optional<QString> Text(const char* name) const = 0;
    // The items of a list; nullopt when the list is missing. The XML form takes the children
    // named `item`, the JSON form the elements of the array.
    virtual std::optional<std::vector<std::unique_ptr<TKVXReadNode>>> Items(const char* list,
                                                                          const char* item) const = 0;
    // A channel's samples; false (samples untouched) when the channel holds none.
    virtual bool Samples(TDynamicArrayOfDouble& samples) const = 0;
};

struct TKVXReadRules {
    bool ExtraChannelFails = true;   // a ninth channel fails the load (else it is ignored)
    int MaxCalibrationPoints = 0;    // points read per channel, the rest kept as zero points; 0 for all
};

struct TKVXHeaderNames {
    QString Encoding, Hash, Compression, Encryption;
};

// Reads the header fields. A missing format name gives 160 with "Node not found: "NAME"" and
// stops there.
TKV6InterfaceResult ReadKVXHeader(const TKVXReadNode& header, TKV6LoggerDataSet& dataSet, TKVXHeaderNames& names,
                                  QString& resultText);

// Far past what any trip is given by hand: a file beyond them is refused, since every comment costs
// its layer, its report lines and its share of each save.
inline constexpr std::size_t kMostKVXComments = 10000;
inline constexpr qsizetype kLongestKVXCommentText = 65536;

// Reads the body fields, comments, channels and markers; raises EKVXRangeError for a value
// outside a range it must lie in.
void ReadKVXBody(const TKVXReadNode& body, TKV6LoggerDataSet& dataSet, const TKVXReadRules& rules);

}  // namespace kvw
