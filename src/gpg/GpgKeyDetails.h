#pragma once

// The type lives with the crypto engine, which lists the key on its side of the protocol.
#include "engine/GpgKeyDetails.h"
