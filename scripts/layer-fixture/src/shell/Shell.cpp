#include "core/AppModel.h"
#include "platform/desktop/Desktop.h"
