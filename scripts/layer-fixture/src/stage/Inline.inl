  #  include "core/AppModel.h"
