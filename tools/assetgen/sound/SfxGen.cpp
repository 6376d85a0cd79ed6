// tintara_sfxgen RECIPE.json OUT.ogg: synthesises one sound from its recipe.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "OggWriter.h"
#include "Recipe.h"
#include "Synth.h"

// Returns 2 for wrong usage, 1 when a step throws, with the recipe's path in the message, and 0 on
// success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tintara_sfxgen RECIPE.json OUT.ogg\n";
    return 2;
  }
  const std::filesystem::path recipePath = argv[1];
  // The file name without its extension becomes both the recipe's name and the title tag in the
  // output.
  const std::string name = recipePath.stem().string();
  try {
    std::ifstream in(recipePath);
    if (!in) throw std::runtime_error("cannot read the recipe");
    const auto json = nlohmann::json::parse(in);
    const sfxgen::Recipe recipe = sfxgen::parseRecipe(json, name);
    std::vector<float> samples = recipe.isMusic ? sfxgen::renderScore(recipe.score, recipe.sampleRate)
                                                : sfxgen::renderEffect(recipe.effect, recipe.sampleRate);
    sfxgen::normalise(samples, recipe.peakDb);
    const std::filesystem::path out = argv[2];
    // Encoding goes to a neighbouring file that is renamed only when complete, so a failed run
    // leaves an existing output as it was.
    const std::filesystem::path tmp = out.string() + ".tmp";
    sfxgen::writeOggVorbis(tmp.string(), samples, recipe.sampleRate, recipe.quality, name);
    std::filesystem::rename(tmp, out);
  } catch (const std::exception& e) {
    std::cerr << "tintara_sfxgen: " << recipePath.string() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
