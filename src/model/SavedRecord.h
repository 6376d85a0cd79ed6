#pragma once
// The saved game's record as the saved-game file stores it (JSON), read into
// the model's Record: the one reading shared by resuming a game and by
// replaying one that was resumed.
#include <optional>

#include <nlohmann/json.hpp>

#include "model/Game.h"

namespace tintara::model {

// The record with the defaults of absent or unusable members, or nullopt when
// it holds no game: not an object, or without a `boardData` object or array.
std::optional<Record> readRecord(const nlohmann::json& record);

}  // namespace tintara::model
