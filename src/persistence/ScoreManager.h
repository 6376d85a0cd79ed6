#pragma once
// Stand-in until the high-score store lands: no record is ever kept.
#include <string>

namespace tintara {

struct HighScoreCheck {
  bool isNewRecord = false;
  int previousBest = 0;
  operator bool() const { return isNewRecord; }
};

class ScoreManager {
 public:
  static ScoreManager& instance() {
    static ScoreManager store;
    return store;
  }
  void checkLocalData() {}
  void checkUploadHighScore() {}
  void loadCurrentPlayerHighScore() {}
  HighScoreCheck checkNewHighScore(const std::string&, int score) {
    HighScoreCheck check{score > best_, best_};
    if (score > best_) best_ = score;
    return check;
  }
  int getHighScore(const std::string&) const { return best_; }
  void reset() { best_ = 0; }

 private:
  int best_ = 0;
};

}  // namespace tintara
