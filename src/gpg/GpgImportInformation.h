#pragma once

// The type lives with the crypto engine, which lists and checks on both sides of its protocol.
#include "engine/GpgImportInformation.h"
