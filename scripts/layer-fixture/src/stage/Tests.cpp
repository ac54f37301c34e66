#include "../../tests/Helper.h"
