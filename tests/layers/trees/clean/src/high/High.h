#pragma once
#include "high/model/Model.h"
  #  include "low/Low.h"
// #include "right/Right.h" (a comment, not an include)
