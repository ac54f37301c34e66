#include "AppModel.h"
#include "core/CoreVersion.h"
#include "scenes/Scene.h"
