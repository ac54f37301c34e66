#include "core/\
AppModel.h"
