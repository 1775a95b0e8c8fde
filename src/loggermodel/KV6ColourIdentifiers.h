#pragma once

// Identifiers of named colours: the basic colour names first, then the web colour names, each as
// "cl" followed by the CamelCase name ("clGray", "clWebOrange").

#include "loggermodel/KV6CaseColours.h"

#include <QString>

#include <span>

namespace kvw {

struct TColourIdentifier {
    TColor Colour;  // 00BBGGRRh
    const char* Name;
};

std::span<const TColourIdentifier> BasicColourIdentifiers();
std::span<const TColourIdentifier> WebColourIdentifiers();  // names without the "Web" prefix

// The first identifier of the colour: a basic one, else a web one; empty when it has none.
QString ColourToIdent(TColor colour);

}  // namespace kvw
