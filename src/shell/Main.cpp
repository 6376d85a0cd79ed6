#include "shell/Main.h"

#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <thread>
#include <utility>

#include "base/FileReader.h"
#include "core/SharedRandom.h"
#include "engine/Engine.h"
#include "engine/system/System.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif
#include "gameNetwork/GameNetworkFunction.h"
#include "persistence/utils.h"
#include "shell/CommandLine.h"
#include "shell/OfflineTools.h"
#include "shell/QuickPlay.h"
#include "shell/Scenes.h"
#include "shell/ScriptRunner.h"
#include "shell/Startup.h"
#include "ui/Globals.h"

namespace tintara {
namespace {

std::filesystem::path defaultResourceDir(const char* argv0) {
#ifdef __EMSCRIPTEN__
  // No program file in a browser: the data package is mounted here.
  (void)argv0;
  return engine::web::kResourceFolder;
#else
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path() / "res";
#endif
}

// The save queue writes each file as its turn comes; frames go on until it is empty.
void waitForSaves(engine::Engine& engine) {
  for (int frame = 0; frame < 600 && !utils::saveQueue().empty(); ++frame) engine.step();
}

}  // namespace

std::pair<int, int> portraitFit(int usableWidth, int usableHeight) {
  // 9:16 within 90 % of the height, narrowed to 90 % of the width where the display is narrow.
  int height = std::max(160, static_cast<int>(usableHeight * 0.9));
  int width = height * 9 / 16;
  if (width > usableWidth * 0.9) {
    width = std::max(90, static_cast<int>(usableWidth * 0.9));
    height = width * 16 / 9;
  }
  return {width, height};
}

namespace {

// The whole run; in a browser it returns only when the game did not start.
int runGame(int argc, char** argv) {
  Options options;
  std::vector<script::Line> script;
  try {
    options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.scriptPath.empty()) {
      engine::FileRead file = engine::readFile(options.scriptPath, engine::FileKind::Script);
      if (!file.ok()) throw UsageError{"tintara: cannot read script " + file.error};
      script = parseScript(file.bytes, options.scriptPath);
    }
  } catch (const UsageError& e) {
    std::cerr << e.message << '\n';
    return 2;
  }
  if (options.help) {
    std::cout << usageText();
    return 0;
  }
  if (options.version) {
    std::cout << "tintara " << kVersion << '\n';
    return 0;
  }
  if (!options.verifyPath.empty()) return runVerify(options.verifyPath, std::cout, std::cerr);
  if (!options.exportPath.empty() || !options.importPath.empty()) {
    engine::SystemOptions so;
    if (!options.dataDir.empty()) so.documentsDirectory = options.dataDir;
    engine::System system(so);
    if (!system.documentsProblem().empty()) {
      std::cerr << "tintara: " << engine::quoteText(system.documentsDirectory().string(), 200) << ": "
                << system.documentsProblem() << '\n';
      return 2;
    }
    return options.exportPath.empty()
               ? runImport(system.documentsDirectory(), options.importPath, std::cout, std::cerr)
               : runExport(system.documentsDirectory(), options.exportPath, std::cout, std::cerr);
  }
  if (options.autoplay && options.headless && options.scriptPath.empty()) {
    AutoplayRun run;
    run.games = options.games.value_or(3);
    run.mode = options.autoplayMode;
    run.firstSeed = options.seed.value_or(1);
    run.threads = std::max(1u, std::thread::hardware_concurrency());
    return runAutoplayHeadless(run, std::cout);
  }

  engine::EngineOptions eo;
  eo.headless = options.headless;
  eo.fixedStep = options.fixedStep && !options.headless;
  if (options.width) {
    eo.width = *options.width;
    eo.height = *options.height;
  } else if (options.headless) {
    eo.width = 640;
    eo.height = 960;
  } else {
    // Sized by the engine once its video is up (started once, not twice).
    eo.width = eo.height = 0;
    eo.fitWindow = [](int usableWidth, int usableHeight) {
      return usableWidth > 0 && usableHeight > 0 ? portraitFit(usableWidth, usableHeight) : std::pair{540, 960};
    };
  }
  eo.system.resourceDirectory =
      options.resDir.empty() ? defaultResourceDir(argv[0]) : std::filesystem::path(options.resDir);
  if (std::error_code ec; !std::filesystem::is_directory(eo.system.resourceDirectory, ec)) {
    std::cerr << "tintara: no resource folder '" << eo.system.resourceDirectory.string()
              << "' (build the game first, or name the folder with --res DIR)\n";
    return options.resDir.empty() ? 1 : 2;
  }
  if (!options.dataDir.empty()) eo.system.documentsDirectory = options.dataDir;
  if (options.headless) eo.system.urlHandler = [](const std::string&) { return true; };
  if (options.seed) seedRandom(*options.seed);
  if (options.renderer == "software") eo.renderer = engine::RendererChoice::Software;
  if (options.renderer == "accelerated") eo.renderer = engine::RendererChoice::Accelerated;

#ifdef __EMSCRIPTEN__
  // Each finished save goes on to the browser's lasting store.
  utils::setDocumentsChangedHook(engine::web::syncDocuments);
#endif

  std::unique_ptr<engine::Engine> engine;
  try {
    engine = std::make_unique<engine::Engine>(eo);
  } catch (const std::exception& e) {
    std::cerr << "tintara: cannot start: " << e.what() << '\n';
    return 1;
  }

  // Said whatever --debug says: the player would otherwise lose every save unawares.
  if (const std::string& problem = engine->system().documentsProblem(); !problem.empty()) {
    std::cerr << "tintara: warning: saved games and settings cannot be kept in "
              << engine::quoteText(engine->system().documentsDirectory().string(), 200) << ": " << problem << '\n';
  }

  int status = 0;
  try {
    auto state = startup(*engine, options.debug);
    GameNetworkFunction::setAwaitAnswers(options.headless);
    if (engine->system().documentsProblem().empty()) utils::sweepTemporaryFiles();
    registerScenes(*engine);
    setQuickPlayMode(options.playMode);
    if (!options.playMode.empty() && !engine->composer().hasScene(kFirstScene)) {
      // No loading scene to pass through: load what a game needs here.
      loadGameResources();
      gotoNextSceneAfterLoading(*engine);
    } else if (!engine->composer().hasScene(kFirstScene)) {
      std::cerr << "tintara: started, but there is no scene \"" << kFirstScene
                << "\" to go to yet; nothing to show, exiting\n";
      unbindApp();
      return 1;
    } else {
      engine->composer().gotoScene(kFirstScene);
    }

    std::unique_ptr<ScriptRunner> runner;
    if (!options.scriptPath.empty()) {
      runner = std::make_unique<ScriptRunner>(*engine, std::move(script), options.scriptPath);
    }
    if (options.headless) {
      status = runHeadless(*engine, *runner);
    } else {
      // A failed script line ends the run.
      auto failed = [&] {
        if (runner->error().empty()) return false;
#ifdef __EMSCRIPTEN__
        // A browser's run never comes back here to say why.
        std::cerr << "tintara: " << runner->error() << '\n';
#endif
        engine->requestExit(1);
        return true;
      };
      // The script wakes the loop only when it has something to do, so a
      // script that waits measures an idle game.
      std::function<void()> drive = [&] {
        runner->onFrame(engine->runtime().timeMs());
        if (failed()) return;
        const double due = runner->nextDueMs();
        if (due < std::numeric_limits<double>::infinity())
          engine->timer().performWithDelay(std::max(0.0, due - engine->runtime().timeMs()), drive);
      };
      // With a fixed step the script runs after each frame and before the first,
      // as it does headless, so the two runs match frame for frame.
      engine::Subscription afterFrame;
      if (runner && options.fixedStep) {
        afterFrame = engine->runtime().addEnterFrame([&](const engine::FrameEvent& e) {
          runner->onFrame(e.timeMs);
          failed();
        });
        runner->onFrame(engine->runtime().timeMs());
      } else if (runner) {
        engine->timer().performWithDelay(0, drive);
      }
      status = engine->run();
    }
    // The last saves (the running game on exit) reach the disk before the process ends.
    waitForSaves(*engine);
    if (runner && !runner->error().empty()) {
      std::cerr << "tintara: " << runner->error() << '\n';
      status = 1;
    }
  } catch (const std::exception& e) {
    // Errors in shipped data or code stop the program with a message naming the culprit.
    std::cerr << "tintara: " << e.what() << '\n';
    status = 1;
  }
  unbindApp();
  return status;
}

}  // namespace

int runMain(int argc, char** argv) {
  const int status = runGame(argc, argv);
#ifdef __EMSCRIPTEN__
  engine::web::notifyExit(status);
#endif
  return status;
}

}  // namespace tintara
