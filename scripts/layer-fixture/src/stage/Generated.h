#include "core/CoreVersion.h"
