/*
 * Builds an image sheet from an atlas's JSON data and makes sprites from it by name. The
 * constructor reads the frames and registers each frame name as a still sprite; defineSprites can
 * then add animated sprites composed of those frames. getSpriteByName looks a name up in that
 * shared table and hands the entry to getSpriteByData, which builds a new sprite. Frame numbers
 * start at 1 throughout, and 0 means that no frame was found.
 */
#include "ui/TextureAtlas.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "ui/Globals.h"
#include "ui/ResourceJson.h"

namespace tintara {

namespace {

// A missing key and a value that is not a number both give the fallback, so a damaged entry does
// not throw here.
int intOf(const nlohmann::json& j, const char* key, int fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<int>() : fallback;
}

double numberOf(const nlohmann::json& j, const char* key, double fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Gives an empty text for a missing key, which lets a definition leave out its prefix or suffix.
std::string textOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A frame id of a definition: a number or a text.
std::string idText(const nlohmann::json& id) {
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number_integer()) return std::to_string(id.get<long long>());
  // Other kinds of value are used in their JSON spelling, so 1.5 becomes "1.5".
  return id.dump();
}

}  // namespace

TextureAtlas::TextureAtlas(const std::string& sheetImagePath, const std::string& atlasName) : name(atlasName) {
  const std::string module = "gfx." + atlasName;
  auto data = loadDataModule(module);
  if (!data) throw std::runtime_error("TextureManager: Cannot load sheet data " + module);
  const nlohmann::json* record = &*data;
  // The frames may sit at the top level or one level down under "getSpriteSheetData"; the top
  // level wins when both are present.
  if (!record->contains("frames") && record->contains("getSpriteSheetData")) record = &(*record)["getSpriteSheetData"];
  auto frames = record->find("frames");
  if (frames == record->end() || !frames->is_array())
    throw std::runtime_error("TextureManager: No frames in sheet data " + module);

  std::vector<engine::SheetFrame> sheetFrames;
  for (const auto& f : *frames) {
    AtlasFrame frame;
    frame.name = textOf(f, "name");
    const nlohmann::json rect = f.value("textureRect", nlohmann::json::object());
    frame.x = intOf(rect, "x", 0);
    frame.y = intOf(rect, "y", 0);
    frame.width = intOf(rect, "width", 0);
    frame.height = intOf(rect, "height", 0);
    frame.rotated = f.value("textureRotated", false);
    // Both lists grow together, so the frame at index i of sheetData is number i + 1 in the sheet.
    // Skipping an entry in only one of them would shift every later number.
    sheetFrames.push_back({frame.x, frame.y, frame.width, frame.height, frame.rotated});
    sheetData.push_back(std::move(frame));
  }
  spriteSheet = app().display().newImageSheet(sheetImagePath, std::move(sheetFrames));
  // An int in the table marks a still frame, while a list of sequences marks an animated sprite;
  // getSpriteByData tells them apart by that type.
  for (std::size_t i = 0; i < sheetData.size(); ++i) spriteDatas[sheetData[i].name] = static_cast<int>(i + 1);
}

int TextureAtlas::getFrameNumber(const std::string& frameName) const {
  // A linear search in which the first of several equal names wins.
  for (std::size_t i = 0; i < sheetData.size(); ++i)
    if (sheetData[i].name == frameName) return static_cast<int>(i + 1);
  return 0;
}

engine::SpriteSequence TextureAtlas::defineAnimSequential(const nlohmann::json& definition,
                                                          const std::string& animName) const {
  const int start = intOf(definition, "start", 1);
  // The number is added without leading zeros: prefix "run_", start 3 and suffix ".png" give
  // "run_3.png".
  const std::string first = textOf(definition, "prefix") + std::to_string(start) + textOf(definition, "suffix");
  const int number = getFrameNumber(first);
  if (number == 0) throw std::runtime_error("Cannot find frame " + first);
  engine::SpriteSequence seq;
  seq.name = animName;
  // Only the first frame is looked up by name. If "run_3.png" is frame 12 and frameCount is 4, the
  // sequence starts at 12 with a count of 4, so the frames must lie next to each other in the
  // sheet in playing order.
  seq.start = number;
  seq.count = intOf(definition, "frameCount", 1);
  seq.time = numberOf(definition, "time", 0);
  seq.loopCount = intOf(definition, "loopCount", 0);
  return seq;
}

engine::SpriteSequence TextureAtlas::defineAnimNotSequential(const nlohmann::json& definition,
                                                             const std::string& animName) const {
  engine::SpriteSequence seq;
  seq.name = animName;
  const std::string prefix = textOf(definition, "prefix"), suffix = textOf(definition, "suffix");
  // Each id is looked up on its own, so the frames may be scattered over the sheet, come in any
  // order or repeat. One unknown name rejects the whole animation.
  for (const auto& id : definition.value("frames", nlohmann::json::array())) {
    const std::string frame = prefix + idText(id) + suffix;
    const int number = getFrameNumber(frame);
    if (number == 0) throw std::runtime_error("Cannot find frame " + frame);
    seq.frames.push_back(number);
  }
  seq.count = static_cast<int>(seq.frames.size());
  seq.time = numberOf(definition, "time", 0);
  seq.loopCount = intOf(definition, "loopCount", 0);
  return seq;
}

void TextureAtlas::defineSprites(const nlohmann::json& definitions) {
  if (!definitions.is_object()) return;
  auto one = [this](const nlohmann::json& def, const std::string& animName) {
    return def.value("notSequential", false) ? defineAnimNotSequential(def, animName)
                                             : defineAnimSequential(def, animName);
  };
  for (const auto& [spriteName, def] : definitions.items()) {
    std::vector<engine::SpriteSequence> sequences;
    // With an "animations" object each member becomes a sequence under its own name, in key order,
    // since nlohmann::json sorts object keys. Otherwise the definition itself is the single
    // sequence "anim".
    if (auto anims = def.find("animations"); anims != def.end() && anims->is_object()) {
      for (const auto& [animName, animDef] : anims->items()) sequences.push_back(one(animDef, animName));
    } else {
      sequences.push_back(one(def, "anim"));
    }
    // Stored only after all its sequences were built, so a definition that throws leaves this
    // entry as it was; sprites handled before it stay defined. A sprite named like a frame
    // replaces that frame's still entry.
    spriteDatas[spriteName] = std::move(sequences);
  }
}

std::shared_ptr<engine::Sprite> TextureAtlas::getSpriteByData(const SpriteData& data) const {
  std::vector<engine::SpriteSequence> sequences;
  // A still frame is wrapped in a sequence of length 1, so both kinds of entry are built into a
  // sprite in the same way.
  if (const int* frame = std::get_if<int>(&data)) {
    engine::SpriteSequence one;
    one.name = "sprite";
    one.start = *frame;
    one.count = 1;
    sequences.push_back(one);
  } else {
    sequences = std::get<std::vector<engine::SpriteSequence>>(data);
  }
  return std::make_shared<engine::Sprite>(app().display().context(), spriteSheet, std::move(sequences));
}

std::optional<std::pair<std::shared_ptr<engine::Sprite>, SpriteData>> TextureAtlas::getSpriteByName(
    const std::string& spriteName) const {
  // Every frame name is among the sprite names from the start.
  auto it = spriteDatas.find(spriteName);
  if (it == spriteDatas.end()) return std::nullopt;
  // The entry is returned beside the new sprite, so the caller can build more of the same kind
  // with getSpriteByData without another lookup.
  return std::make_pair(getSpriteByData(it->second), it->second);
}

void TextureAtlas::dispose() {
  spriteSheet.reset();
  // With the tables empty, getSpriteByName finds nothing and getFrameNumber gives 0 for every
  // name.
  spriteDatas.clear();
  sheetData.clear();
}

}  // namespace tintara
