#pragma once
// A bounded two-dimensional grid, rows and columns counted from 1, row 1 at the top.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tintara {

// Storage is one flat row-major list: the place (row, column) has the index
// (row - 1) * width + column. A default-constructed T marks an empty place.
template <typename T>
class Array2D {
 public:
  Array2D(int width, int height)
      : width_(width < 0 ? 0 : width),
        height_(height < 0 ? 0 : height),
        places_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}
  virtual ~Array2D() = default;

  int width() const { return width_; }
  int height() const { return height_; }

  // Out-of-range places are contract faults: std::out_of_range with
  // "Row out of bound" or "Column out of bound".
  const T& get(int row, int column) const { return places_[slot(row, column)]; }
  void set(int row, int column, T value) {
    places_[slot(row, column)] = std::move(value);
    ++changes_;
  }

  // Counts the set() calls: what is worked out from the places holds while it stands.
  std::uint64_t changes() const { return changes_; }

  bool contains(int row, int column) const {
    return row >= 1 && row <= height_ && column >= 1 && column <= width_;
  }

  // The storage index of a place, (row - 1) * width + column.
  int indexOf(int row, int column) const { return (row - 1) * width_ + column; }

 protected:
  // Every place, row-major; a place's slot is slot(row, column).
  const std::vector<T>& places() const { return places_; }

  std::size_t slot(int row, int column) const {
    if (row < 1 || row > height_) throw std::out_of_range("Row out of bound");
    if (column < 1 || column > width_) throw std::out_of_range("Column out of bound");
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(column - 1);
  }

 private:
  int width_;
  int height_;
  std::vector<T> places_;
  std::uint64_t changes_ = 0;
};

}  // namespace tintara
