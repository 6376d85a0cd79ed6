#include "shell/Main.h"

#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <thread>
#include <utility>

#include "base/FileReader.h"
#include "base/Services.h"
#include "core/SharedRandom.h"
#include "engine/Engine.h"
#include "engine/system/System.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#include "ingame/Notification.h"
#endif
#include "gameNetwork/GameNetworkFunction.h"
#include "ingame/ReplayDriver.h"
#include "persistence/utils.h"
#include "shell/CommandLine.h"
#include "shell/LiveWallpaper.h"
#include "shell/OfflineTools.h"
#include "shell/QuickPlay.h"
#include "shell/Scenes.h"
#include "shell/ScriptRunner.h"
#include "shell/Startup.h"
#include "ui/Globals.h"

namespace tintara {
namespace {

#ifndef TINTARA_RES_FROM_BIN
#define TINTARA_RES_FROM_BIN "../share/tintara"
#endif

#ifndef __EMSCRIPTEN__
std::filesystem::path binaryDirectory(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path();
}
#endif

std::filesystem::path defaultResourceDir(const char* argv0) {
#ifdef __EMSCRIPTEN__
  // No program file in a browser: the data package is mounted here.
  (void)argv0;
  return engine::web::kResourceFolder;
#else
  return findResourceDirectory(binaryDirectory(argv0));
#endif
}

// The save queue writes each file as its turn comes; frames go on until it is empty.
void waitForSaves(engine::Engine& engine) {
  for (int frame = 0; frame < 600 && !utils::saveQueue().empty(); ++frame) engine.step();
}

}  // namespace

std::vector<std::filesystem::path> resourceCandidates(const std::filesystem::path& binaryDir) {
  return {binaryDir / "res", (binaryDir / TINTARA_RES_FROM_BIN).lexically_normal()};
}

std::filesystem::path findResourceDirectory(const std::filesystem::path& binaryDir) {
  const auto candidates = resourceCandidates(binaryDir);
  for (const auto& dir : candidates) {
    // The art is what every start needs; a stray empty folder is not a resource tree.
    std::error_code ec;
    if (std::filesystem::is_directory(dir / "gfx", ec)) return dir;
  }
  return candidates.front();
}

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
  // Every module-wide service of the run, the commands without a window too (their
  // files are read under the settings' salts). Made before the engine and let go
  // after it, so nothing the engine takes down finds its service gone; on the
  // heap, since a browser's run never returns here.
  auto services = std::make_unique<Services>();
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
  // A replay that cannot be played is said before any window opens, as --verify says it.
  std::string replayFile;
  if (!options.replayPath.empty()) {
    const ReplayFile read = readReplay(options.replayPath);
    if (!read.refusal.empty()) {
      std::cerr << "tintara: " << read.refusal << '\n';
      return 2;
    }
    // A path, never a kept replay's name looked up in the data folder.
    std::error_code ec;
    replayFile = std::filesystem::absolute(options.replayPath, ec).string();
    if (ec) replayFile = options.replayPath;
  }
  if (const std::string problem = displayProblem(options.headless); !problem.empty()) {
    std::cerr << problem << '\n';
    return 2;
  }
  // Before any thread starts, so that every signal reaches the thread that closes the game.
  const SignalWatch signals;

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
    std::string tried;
#ifndef __EMSCRIPTEN__
    if (options.resDir.empty()) {
      for (const auto& dir : resourceCandidates(binaryDirectory(argv[0])))
        tried += (tried.empty() ? "" : " or ") + engine::quoteText(dir.string(), 200);
    }
#endif
    if (tried.empty()) tried = engine::quoteText(eo.system.resourceDirectory.string(), 200);
    std::cerr << "tintara: no resource folder " << tried
              << " (build the game first, or name the folder with --res DIR)\n";
    return options.resDir.empty() ? 1 : 2;
  }
#ifndef __EMSCRIPTEN__
  // A page has no window icon of its own: the browser shows the page's.
  eo.windowIcon = (eo.system.resourceDirectory / "icon.png").string();
#endif
  if (!options.dataDir.empty()) eo.system.documentsDirectory = options.dataDir;
  if (options.headless) eo.system.urlHandler = [](const std::string&) { return true; };
  if (options.seed) {
    seedRandom(*options.seed);
    LiveWallpaper::seedRandom(*options.seed);
  }
  if (options.renderer == "software") eo.renderer = engine::RendererChoice::Software;
  if (options.renderer == "accelerated") eo.renderer = engine::RendererChoice::Accelerated;

#ifdef __EMSCRIPTEN__
  // Each finished save goes on to the browser's lasting store.
  utils::setDocumentsChangedHook(engine::web::syncDocuments);
#endif

  // One game per data folder, decided before a window opens or anything is written.
  // (The folder is made here when it is missing, as the engine would.)
  eo.system.documentsDirectory = engine::System(eo.system).documentsDirectory();
  const DataFolderLock lock(*eo.system.documentsDirectory);
  if (lock.heldElsewhere()) {
    const std::string line = "tintara: Tintara is already running with the data folder " +
                             engine::quoteText(eo.system.documentsDirectory->string(), 200);
    std::cerr << line << '\n';
    if (!options.headless)
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Tintara", (line.substr(9) + ".").c_str(), nullptr);
    return 1;
  }

  std::unique_ptr<engine::Engine> engine;
  try {
    engine = std::make_unique<engine::Engine>(eo);
  } catch (const std::exception& e) {
    std::cerr << "tintara: cannot start: " << e.what() << '\n';
    return 1;
  }

  // Said whatever --debug says, and again in the main menu: the player would otherwise
  // lose every save unawares.
  std::string folderProblem = engine->system().documentsProblem();
  if (folderProblem.empty()) folderProblem = checkDataFolder(engine->system().documentsDirectory());
  if (!folderProblem.empty()) {
    std::cerr << "tintara: warning: saved games and settings cannot be kept in "
              << engine::quoteText(engine->system().documentsDirectory().string(), 200) << ": " << folderProblem
              << '\n';
  }

  int status = 0;
  try {
    auto state = startup(*engine, options.debug);
    if (!folderProblem.empty()) noteDataFolderProblem(engine->system().documentsDirectory(), folderProblem);
    GameNetworkFunction::setAwaitAnswers(options.headless);
    if (folderProblem.empty()) utils::sweepTemporaryFiles();
    engine::Subscription signalled = closeOnSignal(*engine);
    registerScenes(*engine);
    setQuickPlayMode(options.playMode);
    if (!replayFile.empty()) setQuickPlayParams({{"replay", replayFile}});
    if (options.autoplay) {
      setQuickPlayParams({{"autoplay", true},
                          {"mode", options.autoplayMode.empty() ? "classic" : options.autoplayMode},
                          {"seed", options.seed.value_or(1)}});
    }
    if (hasQuickPlay() && !engine->composer().hasScene(kFirstScene)) {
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

    // A game started at once never passes the main menu, which would tell it.
    if (hasQuickPlay()) tellDataFolderProblem();

#ifdef __EMSCRIPTEN__
    // Told once, as the game tells its other warnings: the page has no lasting store.
    if (const std::string why = engine::web::documentsProblem(); !why.empty())
      Notification::showNotice("Warning!", "Games will not be kept in this browser: " + why, true);
#endif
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
    if (const int number = caughtSignal()) status = signalStatus(number);
    // What could not be written is lost now: said in one line, and the run failed.
    if (const std::string lost = utils::writeFailedAtExit(); !lost.empty()) {
      std::cerr << lost << '\n';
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
