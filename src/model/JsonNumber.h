#pragma once
// Whole numbers read from outside JSON (saved files), with a range check.
#include <optional>

#include <nlohmann/json.hpp>

namespace tintara {

// The value when it is a whole number within [low, high] (integers, or floats with no
// fraction such as 2.0); nullopt for anything else, including huge numbers and NaN.
std::optional<int> jsonWholeNumber(const nlohmann::json& value, int low, int high);

// The value when it is an integer JSON number within [low, high]; floats, even whole ones, give nullopt.
std::optional<long long> jsonInteger(const nlohmann::json& value, long long low, long long high);

}  // namespace tintara
