// tintara_sfxgen RECIPE.json OUT.ogg [VARIANT]: synthesises one sound from its recipe,
// or the named variant of it (the recipe raised by the variant's semitones).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Master.h"
#include "OggWriter.h"
#include "Recipe.h"
#include "Synth.h"

// Exit status 2 means a wrong argument count and 1 a failure while making the sound, with the
// reason on stderr.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: tintara_sfxgen RECIPE.json OUT.ogg [VARIANT]\n";
    return 2;
  }
  const std::filesystem::path recipePath = argv[1];
  try {
    std::ifstream in(recipePath);
    if (!in) throw std::runtime_error("cannot read the recipe");
    const auto json = nlohmann::json::parse(in);
    sfxgen::Recipe recipe = sfxgen::parseRecipe(json, recipePath.stem().string());
    if (argc == 4) {
      const auto it = recipe.variants.find(argv[3]);
      if (it == recipe.variants.end()) throw std::runtime_error(std::string("no variant \"") + argv[3] + "\"");
      // The new recipe is complete before the assignment replaces the old one, so the references
      // into the variants map hold for the whole call.
      recipe = sfxgen::transposed(recipe, it->first, it->second);
    }
    // Music comes back as two channels; an effect's single buffer is wrapped as a list of one, so
    // the later steps handle both alike.
    sfxgen::Channels samples = recipe.isMusic ? sfxgen::renderScore(recipe.score, recipe.sampleRate)
                                              : sfxgen::Channels{sfxgen::renderEffect(recipe.effect, recipe.sampleRate)};
    sfxgen::master(samples, recipe);
    const std::filesystem::path out = argv[2];
    // Written beside the target and then renamed over it, so a failure while encoding leaves an
    // earlier OUT.ogg as it was.
    const std::filesystem::path tmp = out.string() + ".tmp";
    sfxgen::writeOggVorbis(tmp.string(), samples, recipe.sampleRate, recipe.quality, recipe.name);
    std::filesystem::rename(tmp, out);
  } catch (const std::exception& e) {
    std::cerr << "tintara_sfxgen: " << recipePath.string() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
