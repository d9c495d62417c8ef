#pragma once
#include "data/common/StoreDocumentOpening.h"
