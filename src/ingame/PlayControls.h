#pragma once
// Keyboard and controller play on the in-game scene. Every action is the
// touch a player would make, injected at the same place (the guide's column
// at the foot of the board, the next-colour cell, a highlighted cell, the
// pause button), so the board and its rules see no difference; only the
// guide line's aim and the highlight ring are the keys' own.
//
// Lives for one visit of the scene; holds it weakly.
#include <memory>
#include <optional>
#include <utility>

#include "model/Cell.h"

namespace engine {
class Group;
}

namespace tintara {

class IngameScene;

class PlayControls {
 public:
  // The touch id of the taps keys make in play.
  static constexpr int kTouchId = 901;

  explicit PlayControls(const std::shared_ptr<IngameScene>& scene);
  ~PlayControls();
  PlayControls(const PlayControls&) = delete;
  PlayControls& operator=(const PlayControls&) = delete;

  // A game is on the screen and nothing (no popup, no blocker) stands over it.
  static bool inPlay(const IngameScene& scene);

  const IngameScene* scene() const { return scene_.lock().get(); }

  // Moves the guide line by whole columns (kept on the board).
  void aim(int step);
  // A tap at the foot of the guide's column: the shot, when the board takes one.
  bool shoot();
  // A tap on the next-colour cell.
  bool tapNextColor();
  // A tap on the pause button.
  bool pause();

  // The next bonus or clock cell, row by row from the top, each row from the
  // left; after the last one, the first again.
  void cycleHighlight();
  // A tap on the highlighted cell; the highlight goes with it.
  bool tapHighlight();
  bool dropHighlight();
  bool hasHighlight();
  // Row and column of the highlighted cell.
  std::optional<std::pair<int, int>> highlighted();

  // Per frame: the ring follows its cell; a cell that left the grid or is no
  // longer special loses the highlight.
  void update();

 private:
  bool tapAt(double x, double y);
  CellPtr liveHighlight();
  std::weak_ptr<IngameScene> scene_;
  std::weak_ptr<Cell> cell_;
  std::weak_ptr<engine::Group> ring_;
};

}  // namespace tintara
