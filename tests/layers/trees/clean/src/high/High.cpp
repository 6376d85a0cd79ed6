#include "High.h"
#include <nlohmann/json.hpp>
