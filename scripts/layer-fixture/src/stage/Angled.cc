#include <core/AppModel.h>
