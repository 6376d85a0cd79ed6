#pragma once
// The playing field as a view of one game of the rules: it lays the grid out
// on the screen, shows each outcome of the game in the rules' own durations
// (a shot's flight, every cell to its place, removals, bonus cells forming
// and going, ice, rows coming in, clock cells), and turns touches into the
// game's inputs, which it hands to the scene.
//
// Nothing here advances a rule: the board keeps its own copy of the grid's
// cells, moved by the outcomes as they come, and where that copy and the game
// disagree when a batch of outcomes has been shown (an animation skipped, a
// view that fell behind, a game restored) the cells snap to the game's grid.
//
// The board is a display group; positions are in its local coordinates with
// the origin at its top-left.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DangerWarning.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "model/ColorBoard.h"
#include "model/Game.h"

namespace tintara {

class ColorCell;

// The screen edges of the space the scene reserves for the board.
struct BoardArea {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

class GameBoard : public engine::Group {
 public:
  // A board of the size the area holds, or of the size given (a game played
  // on another grid, such as a replay's), laid out from the area's top left.
  struct Size {
    int columns = 0;
    int rows = 0;
  };
  static std::shared_ptr<GameBoard> create(const BoardArea& params, std::optional<Size> size = std::nullopt);
  GameBoard(const BoardArea& params, std::optional<Size> size);  // use create()
  ~GameBoard() override;

  // Geometry.
  // Reads the board's place on the screen; also sets the rows' seams on whole pixels there.
  void updatePosition();
  engine::Point boardToScreen(int row, int column) const;
  // Row (not clamped) and column (clamped to 1..numColumns) under a content point.
  std::pair<int, int> screenToBoard(double x, double y) const;
  int numColumns() const { return numColumns_; }
  int numRows() const { return numRows_; }
  double cellSize() const { return cellSize_; }
  // How long the orange bonus's cells fall from each row, by this board's geometry.
  model::DropFall dropFall() const;

  // The game shown. The board reads it (never changes it) and keeps no
  // pointer past the game: the scene sets null before the game goes.
  void showGame(const model::Game* game);
  const model::Game* game() const { return game_; }
  // The game's grid (an empty one before a game is shown).
  const ColorBoard& grid() const;
  // Shows what the game did; `game` is the game after it.
  void play(const model::Outcomes& outcomes);
  // Animations run this many times faster (a game played back quickly).
  void setAnimationSpeed(double speed) { speed_ = speed > 0 ? speed : 1; }
  double animationSpeed() const { return speed_; }
  // How often the board found itself out of step with the game and snapped to its grid.
  int snaps() const { return snaps_; }

  // Inputs: a release over a column shoots into it; a tap on a bonus or clock
  // cell taps that cell. The scene decides what becomes of them.
  struct Inputs {
    std::function<void(int column)> shoot;
    std::function<void(int row, int column)> tapCell;
    // Any touch of the board as it begins, whatever it would do (the bot's demo ends at one).
    std::function<void()> touched;
  };
  void setInputs(Inputs inputs) { inputs_ = std::move(inputs); }
  void initTouchReceiver();
  // Keyboard and controller aiming: the guide line shows over the column, as a
  // finger there would show it (the shot itself is a touch like any other).
  void showGuideAt(int column);
  // The column the guide line stands over (shown or not).
  int guideColumn() const;
  bool guideShown() const;
  // The shot's colour on the guide and foot lines.
  void changeColor(const std::string& color);
  const std::string& currentColor() const { return currentColor_; }
  // The game has ended or gone: lines and warning off.
  void pause();

  // The display object standing at a place of the game's grid, if any.
  std::shared_ptr<ColorCell> cellAt(int row, int column) const;
  // The nearly-full warning; the scene listens to pulse its timer bar.
  DangerWarning& danger() { return *danger_; }
  const DangerWarning& danger() const { return *danger_; }

  // Where the pops of a group start: the middle of its cells (board coordinates).
  struct TextPosition {
    double x = 0;
    double y = 0;
    double height = 0;
  };
  TextPosition findPositionForTransitionText(const std::vector<model::Place>& places) const;

 private:
  void snapRowSeams();
  void build();
  bool onTouchReceive(const engine::TouchEvent& event);
  void updateGuideLinePosition(double x, double y);
  void listenSpecial(ColorCell& object);
  // One outcome onto the board's own cells.
  void show(const model::Outcome& outcome);
  // The board's record at a place, null when none.
  CellPtr at(const model::Place& place) const;
  std::shared_ptr<ColorCell> newCell(const CellPtr& record, double x, double y, int ice);
  void moveAll();
  void dropGone(const CellPtr& record);
  // Compares the board's cells with the game's grid; where they differ, rebuilds them from it.
  void reconcile();
  void rebuild();
  // Links each of the game's records to the display object at its place.
  void link();
  double ms(model::Ms duration) const { return static_cast<double>(duration) / speed_; }

  BoardArea params_;
  int numColumns_ = 0;
  int numRows_ = 0;
  double cellSize_ = 0;
  double boardMargin_ = 0;
  double areaWidth_ = 0;
  double areaHeight_ = 0;
  double xMin_ = 0;
  double yMin_ = 0;
  std::map<std::string, std::shared_ptr<engine::Sprite>> guideLines_;
  std::map<std::string, std::shared_ptr<engine::Sprite>> bottomLines_;
  std::vector<std::shared_ptr<engine::Sprite>> rowBackgrounds_;
  std::shared_ptr<engine::Sprite> currentGuideLine_;
  std::shared_ptr<engine::Sprite> currentBottomLine_;
  std::string currentColor_ = "r";
  std::unique_ptr<DangerWarning> danger_;

  const model::Game* game_ = nullptr;
  // The board's own records, one per cell shown, at the places the outcomes gave them.
  ColorBoard cells_;
  // Records on their way out: removed from cells_ when the game's cells go.
  std::vector<CellPtr> leaving_;
  // Bonus cells whose group is still flying into them.
  std::vector<CellPtr> forming_;
  int chain_ = 0;
  bool crackedThisCheck_ = false;
  double speed_ = 1;
  int snaps_ = 0;
  Inputs inputs_;
};

}  // namespace tintara
