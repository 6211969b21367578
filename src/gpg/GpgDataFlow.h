#pragma once

// The data objects and small scope helpers that the context's message operations share (the
// operations of GpgMessages.cpp and GpgSignedMessages.cpp). For the context's own sources only.

#include "base/AtExit.h"
#include "engine/DataFlow.h"
#include "gpg/GpgContext.h"

namespace GpgME {
namespace DataFlow = Engine::DataFlow;
}  // namespace GpgME
