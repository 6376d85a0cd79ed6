/*
 * Keeps the loaded atlases in a shared list and makes sprites from them by name. loadAtlas works
 * out the picture's path, scale and animation module from the atlas name, then adds the atlas to
 * the list. getSprite searches that list in load order and remembers where it found a name, so
 * later requests skip the search. Unloading has to clear both the list and the remembered entries,
 * since each holds a reference to the atlas.
 */
#include "ui/TextureManager.h"

#include <map>
#include <stdexcept>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/ResourceJson.h"
#include "ui/ZephraUI.h"

namespace tintara {

namespace {

// What a repeated request needs to build a sprite without a search. It shares ownership of the
// atlas, so a leftover entry would keep an unloaded one alive.
struct CacheEntry {
  std::shared_ptr<TextureAtlas> atlas;
  SpriteData data;
  double scale = 1;
};

struct State {
  // In load order, so that a lookup through every atlas is repeatable.
  std::vector<std::shared_ptr<TextureAtlas>> atlases;
  std::map<std::string, CacheEntry> cache;
};

State& state() { return services().get<State>(); }

// Extra scale per art set; every shipped set draws at 1.
double scaleSetting(const std::string& artSet) {
  static const std::map<std::string, double> settings = {{"sd", 1}, {"hd", 1}, {"semihd", 1}, {"hdl", 1}};
  auto it = settings.find(artSet);
  return it == settings.end() ? 1 : it->second;
}

// Removes every occurrence, not just the last: "a_hd_b_hd" without "_hd" is "a_b". The search text
// must not be empty, or the loop would never end.
std::string replaceAll(std::string text, const std::string& what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

bool endsWith(const std::string& text, const std::string& end) {
  // The size test comes first, as the subtraction would wrap round for a shorter text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string textureMemory() { return std::to_string(app().display().textureMemoryBytes()); }

// With noScale the sprite's scale is left untouched.
void applyScale(engine::Sprite& sprite, double atlasScale, bool noScale) {
  if (!noScale) sprite.setScale(device().resourceScale * atlasScale);
}

std::shared_ptr<TextureAtlas> findLoaded(const std::string& fullName) {
  for (auto& a : state().atlases)
    if (a->name == fullName) return a;
  return nullptr;
}

}  // namespace

std::string TextureManager::resolutionSuffix(const std::string& profileType) {
  static const std::map<std::string, std::string> suffixes = {
      {"SD", "_sd"}, {"HD", "_hd"}, {"SemiHD", "_semihd"}, {"HDL", "_hdl"}};
  auto it = suffixes.find(profileType);
  return it == suffixes.end() ? std::string() : it->second;
}

std::shared_ptr<TextureAtlas> TextureManager::loadAtlas(const std::string& atlasName, bool addSuffix,
                                                        std::optional<double> scale,
                                                        std::optional<std::string> animSuffix) {
  std::string name = atlasName;
  if (addSuffix) name += resolutionSuffix(ZephraUI::currentProfile().type);
  // An atlas already loaded is returned as it is; the scale and animation suffix given this time
  // have no effect.
  if (auto loaded = findLoaded(name)) return loaded;

  std::string imageBase = name, folder = "gfx/";
  double extraScale = 1;
  static const char* const sets[] = {"hd", "sd", "semihd", "hdl"};
  // The suffix picks the folder and leaves the file name: "board_semihd" becomes
  // "gfx/semihd/board.png". It does not match "_hd", because the underscore is part of the test. A
  // name without a set suffix is read from "gfx/" itself.
  for (const char* set : sets) {
    const std::string suffix = std::string("_") + set;
    if (endsWith(name, suffix)) {
      imageBase = replaceAll(name, suffix);
      folder = std::string("gfx/") + set + "/";
      extraScale = scaleSetting(set);
      break;
    }
  }
  // An explicit scale wins over the art set's.
  if (scale) extraScale = *scale;

  // The picture path has lost the suffix, but the atlas gets the full name, which selects its
  // sheet data and is what findLoaded compares.
  auto atlas = std::make_shared<TextureAtlas>(folder + imageBase + ".png", name);
  atlas->scale = extraScale;
  // Its sprites are drawn at this scale: the sheet is stored at it once.
  if (const auto& picture = atlas->spriteSheet->picture()) {
    picture->prescale(device().resourceScale * extraScale);
    // Uploaded now, so its decoded pixels go before the next atlas is read.
    if (auto token = app().display().context()->uploadTo.lock()) picture->texture(token);
  }
  // The module is optional and named without the art set's suffix, so all sets share one. It is
  // read before the atlas joins the list, so an atlas whose definitions throw is not registered.
  if (auto anims = loadDataModule("gfx." + imageBase + animSuffix.value_or("_anim"))) atlas->defineSprites(*anims);
  state().atlases.push_back(atlas);
  engine::log("TextureManager: Done with " + name + " texture memory used = " + textureMemory());
  return atlas;
}

std::shared_ptr<engine::Sprite> TextureManager::getSprite(const std::string& name, bool noScale) {
  State& s = state();
  // Only the atlas and sprite data are cached; the sprite itself is new on each call.
  if (auto it = s.cache.find(name); it != s.cache.end()) {
    auto sprite = it->second.atlas->getSpriteByData(it->second.data);
    applyScale(*sprite, it->second.scale, noScale);
    return sprite;
  }
  // When several atlases hold the name, the one loaded first wins.
  for (auto& atlas : s.atlases) {
    if (auto found = atlas->getSpriteByName(name)) {
      s.cache[name] = CacheEntry{atlas, found->second, atlas->scale};
      applyScale(*found->first, atlas->scale, noScale);
      return found->first;
    }
  }
  throw std::runtime_error("TextureManager: Unknown sprite " + name);
}

std::shared_ptr<engine::Sprite> TextureManager::getSprite(const std::string& name, const SequenceOverride& override,
                                                          bool noScale) {
  // Searches afresh each time and leaves the cache alone, so an overridden sequence never reaches
  // the plain getSprite.
  for (auto& atlas : state().atlases) {
    auto it = atlas->spriteDatas.find(name);
    if (it == atlas->spriteDatas.end()) continue;
    auto* sequences = std::get_if<std::vector<engine::SpriteSequence>>(&it->second);
    // A plain frame number has no sequence to override, so the search goes on to later atlases.
    if (!sequences || sequences->empty()) continue;
    // A copy of the first sequence only; the atlas's own stays unchanged. Its name becomes the
    // sprite name unless the override gives one.
    engine::SpriteSequence merged = sequences->front();
    merged.name = override.name.value_or(name);
    if (override.start) merged.start = *override.start;
    if (override.count) merged.count = *override.count;
    if (override.frames) merged.frames = *override.frames;
    if (override.time) merged.time = *override.time;
    if (override.loopCount) merged.loopCount = *override.loopCount;
    auto sprite = atlas->getSpriteByData(std::vector<engine::SpriteSequence>{merged});
    applyScale(*sprite, atlas->scale, noScale);
    return sprite;
  }
  throw std::runtime_error("TextureManager: Unknown sprite " + name);
}

void TextureManager::unloadAtlas(const std::string& atlasName) {
  // The suffix is added here, so callers pass the bare name: "board" under an HD profile unloads
  // "board_hd".
  const std::string name = atlasName + resolutionSuffix(ZephraUI::currentProfile().type);
  State& s = state();
  auto atlas = findLoaded(name);
  if (!atlas) {
    engine::log("TextureManager: can not find " + name);
    return;
  }
  const std::string before = textureMemory();
  // Forgets the names found in this atlas, so the next request searches the remaining ones. erase
  // returns the next valid position, which keeps the loop going.
  for (auto it = s.cache.begin(); it != s.cache.end();) it = it->second.atlas == atlas ? s.cache.erase(it) : ++it;
  std::erase(s.atlases, atlas);
  atlas->dispose();
  // Lets go of the local reference before the memory is measured for the log.
  atlas.reset();
  engine::log("TextureManager: texture memory before unloading " + name + " = " + before +
              ", after = " + textureMemory());
}

void TextureManager::getAllAtlasName() {
  for (auto& a : state().atlases) engine::log("TextureManager: atlas " + a->name);
}

std::shared_ptr<TextureAtlas> TextureManager::atlas(const std::string& fullName) { return findLoaded(fullName); }

std::vector<std::string> TextureManager::atlasNames() {
  std::vector<std::string> names;
  for (auto& a : state().atlases) names.push_back(a->name);
  return names;
}

// True only once the plain getSprite has found the name, and until its atlas is unloaded.
bool TextureManager::isCached(const std::string& spriteName) { return state().cache.count(spriteName) != 0; }

}  // namespace tintara
