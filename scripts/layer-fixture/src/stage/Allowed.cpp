#include "Local.h"
#include "stage/Local.h"
#include <base/Clock.h>
#include "../base/Clock.h"
#include <vector>
#include "Missing.h"
// #include "core/AppModel.h" is not read in a comment
