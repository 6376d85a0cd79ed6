#pragma once
// The playing field: lays the grid out on the screen, aims and shoots, runs
// the board check (matching, scoring, the chain combo, compaction), pushes new
// rows, ends the game, and forms and triggers bonus, clock and ice cells.
//
// The board is a display group; positions are in its local coordinates with
// the origin at its top-left. It announces what happens with events (fields
// in the JSON of the event): "changeColor" {color}, "nextColor" {color,
// count}, "onScore" {normal, bonus, combo, total, x, y}, "scoreEffect" {type,
// id, x, y}, "gameOver" {score}, "onPause"/"onResume" {type},
// "startGetBonus" {bonus, color}, "getBonus" {bonus, color, x, y},
// "playSpark" {y}, "onSlow".
//
// Order is kept by continuations and by the fire gate `isOpenFire`: a shot is
// taken only while it is open, and only a board check that finds nothing
// opens it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DangerWarning.h"
#include "model/BoardRules.h"
#include "core/MyTimer.h"
#include "model/ColorBoard.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"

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
  using Then = std::function<void()>;

  static std::shared_ptr<GameBoard> create(const BoardArea& params);
  explicit GameBoard(const BoardArea& params);  // use create()
  ~GameBoard() override;

  // Geometry.
  // Reads the board's place on the screen; also sets the rows' seams on whole pixels there.
  void updatePosition();
  engine::Point boardToScreen(int row, int column) const;
  // Row (not clamped) and column (clamped to 1..numColumns) under a content point.
  std::pair<int, int> screenToBoard(double x, double y) const;

  // Touch, colours, shooting.
  void initTouchReceiver();
  // Keyboard and controller aiming: the guide line shows over the column, as a
  // finger there would show it (the shot itself is a touch like any other).
  void showGuideAt(int column);
  // The column the guide line stands over (shown or not).
  int guideColumn() const;
  void setEnableBonus(bool flag) { enableBonus = flag; }
  void setEnableNoel(bool flag) { enableNoel = flag; }
  void setScore(int value) { score = value; }
  void changeColor(const std::string& color);
  void selectNextColor();
  void dropColorCell(const std::string& color, int column);
  void updateCellsPosition(Then then);
  void initGameBoard(const nlohmann::json& snapshot);
  void pause();
  void startUpdate() {}
  void stopUpdate() {}

  // Matching, scoring, rows, game over.
  void checkBoard(const CellPtr& droppedCell = nullptr);
  rules::Score getScore(int size, const std::string& type = "normal") const;
  void onScore(int size, const std::string& type, double x, double y);
  void showComboEffect(int chain, double x, double y);
  struct TextPosition {
    double x = 0;
    double y = 0;
    double height = 0;
  };
  TextPosition findPositionForTransitionText(const std::vector<CellPtr>& cells) const;
  static std::vector<CellPtr> joinedTotalCells(const std::vector<CellGroup>& groups);
  void createRandomCells();
  void createSelectiveCells();
  void resetCombo() { chainCombo = 0; }
  void gameOver();

  // Bonus, clock and ice cells.
  void bonusTouched(const CellPtr& cell, double xTouch, double yTouch);
  void comboTouched(const CellPtr& cell);
  void setComboBonus(bool flag) { comboBonus = flag; }
  void showBonusEffect(const std::string& color, double x, double y);
  void playSpark(double y);

  // State (the names of the rules).
  BoardArea params;
  int numColumns = 0;
  int numRows = 0;
  double cellSize = 0;
  double boardMargin = 0;
  double areaWidth = 0;
  double areaHeight = 0;
  ColorBoard colorBoard;
  std::map<std::string, std::shared_ptr<engine::Sprite>> guideLines;
  std::map<std::string, std::shared_ptr<engine::Sprite>> bottomLines;
  std::vector<std::shared_ptr<engine::Sprite>> rowBackgrounds;
  std::shared_ptr<engine::Sprite> currentGuideLine;
  std::shared_ptr<engine::Sprite> currentBottomLine;
  std::string currentColor = "r";
  std::string nextColor;
  int score = 0;
  bool isOpenFire = false;
  bool isOpenBonus = true;
  bool isOpenCombo = true;
  bool comboBonus = false;
  bool enableBonus = true;
  bool enableNoel = false;
  int chainCombo = 0;
  int slowCondition = 5;
  std::unique_ptr<MyTimer> comboTimer;
  // The nearly-full warning; the scene listens to pulse its timer bar.
  std::unique_ptr<DangerWarning> danger;
  double xMin = 0;
  double yMin = 0;
  int forcedCount = 0;
  std::string forcedColor;
  int checksSinceShot = 0;
  // Set by gameOver: the board takes no shot or tap any more.
  bool isOver = false;

  // Values that outlive one board (entries of the services object).
  static const std::string& nextColorCursor();
  static void setNextColorCursor(std::string cursor);
  static std::optional<double> lastMatchSoundTime();

 protected:
  // Removal stops the combo timer; continuations and ice steps are owned by
  // the board (engine::owned, performWithDelay(*this, ...)) and end with it.
  void destroyTree() override;

 private:
  struct Pass;
  void snapRowSeams();
  void build();
  bool onTouchReceive(const engine::TouchEvent& event);
  void updateGuideLinePosition(double x, double y);
  std::shared_ptr<ColorCell> createCellObject(const CellPtr& record, double x, double y);
  void removeCells(std::vector<CellGroup> groups, const CellPtr& droppedCell);
  void formBonus(const std::shared_ptr<Pass>& pass, std::size_t groupIndex, const CellPtr& droppedCell,
                 TextPosition position);
  void finishPass(const std::shared_ptr<Pass>& pass);
  void makeClockCell(CellGroup& group);
  void crackIce(std::vector<CellGroup>& groups);
  void iceStep(const CellPtr& cell);
  void rollIce(const CellPtr& cell);
  // A step of a continuation, given the board it runs on.
  using Step = std::function<void(GameBoard&)>;
  void removeBonusCell(std::vector<CellPtr> list, Step followUp);
  void dropBonusCell(std::vector<CellPtr> list, double sparkY);
  // What both bonus removals share: gates shut, "match_2", the comboTimer held
  // while every cell plays its animation, then the score, the grid removal,
  // the follow-up, the moves and the check.
  using BonusAnimation = std::function<void(ColorCell&, const std::vector<CellPtr>&, std::size_t, Then)>;
  void runBonusRemoval(const std::string& type, std::vector<CellPtr> list, const Step& afterSound,
                       const BonusAnimation& animate, Step followUp);
  void onPauseEffect(const std::string& type);
  void onResumeEffect(const std::string& type);
  void listenSpecial(const CellPtr& cell);
  // The record still stands at its own place in the grid.
  bool standsInGrid(const CellPtr& cell) const;
  // Grid removal of records that still stand at their own place.
  void removeFromGrid(const std::vector<CellPtr>& cells);
  // The display object of a cell that left the grid goes too.
  void disposeCell(const CellPtr& cell);
  void dispatch(const std::string& name, engine::Json fields = engine::Json::object());
  std::string randomColor() const;
  // Removal passes, bonus effects and clock removals whose cells are still going.
  int passesInFlight_ = 0;
  // A bonus effect has finished; the check after it opens `isOpenBonus`.
  bool reopenBonus_ = false;
  // Moves every cell to its place, then checks the board (if it is still there).
  void moveThenCheck();
};

}  // namespace tintara
