// Any file text read plain and protected: never a crash, and the answers keep their shape.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDocuments.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"

using namespace tintara;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::documents();
  fuzz::writeFile("fuzz.dat", text);

  auto plain = utils::loadData("fuzz.dat", false);
  if (plain.modified) std::abort();  // a plain read carries no flag
  if (size <= 3 && (!plain.value || !plain.value->is_object() || !plain.value->empty())) std::abort();

  auto guarded = utils::loadData("fuzz.dat", true);
  if (!guarded.value) std::abort();  // a protected read always gives a value
  if (!guarded.modified && !(guarded.value->is_object() && guarded.value->empty())) std::abort();

  // Whatever was read encodes again without throwing.
  if (plain.value) (void)utils::encodeJson(*plain.value);
  (void)utils::encodeJson(*guarded.value);

  // The same text as the payload of a file with a correct check reads back unmodified.
  const std::string& payload = text;
  std::string wrapped = fuzz::envelopeOf(payload);
  fuzz::writeFile("fuzz.dat", wrapped);
  auto checked = utils::loadData("fuzz.dat", true);
  // Invalid UTF-8 in the payload is replaced on encoding, which changes the text.
  auto rewrapped = utils::decodeJson(wrapped);
  if (rewrapped && rewrapped->at("data") == payload && checked.modified != std::optional<bool>(false))
    std::abort();

  // The settings and the first-run marker read from the same text.
  fuzz::writeFile(SettingManager::kSettingFile, text);
  fuzz::writeFile(SettingManager::kPlayMarkerFile, text);
  SettingManager settings;
  settings.initPlay();
  settings.loadSetting();
  if (!settings.settings().is_object()) std::abort();
  auto written = utils::loadData(SettingManager::kSettingFile);
  if (!written.value || (written.value->dump().size() > 3 && *written.value != settings.settings())) std::abort();
  (void)settings.getFlag("music", true);
  return 0;
}
