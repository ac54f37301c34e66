#define UPWARD "core/AppModel.h"
#include UPWARD
