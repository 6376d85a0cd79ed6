#pragma once
// Stand-in until the high-score store lands.
namespace tintara {

class ScoreManager {
 public:
  static ScoreManager& instance() {
    static ScoreManager m;
    return m;
  }
  void checkLocalData() {}
  void checkUploadHighScore() {}
  void loadCurrentPlayerHighScore() {}
};

}  // namespace tintara
