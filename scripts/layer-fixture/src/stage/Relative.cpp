#include "../core/AppModel.h"
