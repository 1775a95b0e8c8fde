#pragma once

// How the facade reads a failed exchange: an answer the line lost or damaged, after which the logger
// may have taken the request, and how often an identity read so damaged is asked again.

#include "loggercomms/orvo/KV6OrvoPacketLayer.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

namespace kvw {

// Results of a request whose answer the line lost or damaged: the logger may have taken it.
inline bool AnswerLost(TKV6InterfaceResult result)
{
    return result == OrvoResult::BadCRCInCommand || result == KV6Result::NoResponse ||
           result == KV6Result::PartResponse || result == KV6Result::BadCRCInResponse ||
           result == OrvoResult::WrongDataLength || result == OrvoResult::SendCommandError;
}

// An identity read the line damaged is asked again: the check is about the logger, not the line.
// A Jov's engine asks each read again itself.
inline constexpr int kIdentityReadAttempts = 3;

inline int IdentityReadAttempts(TKV6LoggerClass loggerClass)
{
    return loggerClass == KV6LoggerClass::Orvo || loggerClass == KV6LoggerClass::Pavo ? kIdentityReadAttempts : 1;
}

}  // namespace kvw
