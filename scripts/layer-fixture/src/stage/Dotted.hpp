#pragma once
#include "stage/../core/AppModel.h"
