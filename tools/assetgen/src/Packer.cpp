#include "Packer.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <stdexcept>
#include <utility>

namespace assetgen {

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Rect& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool overlaps(const Rect& o) const {
        return o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom();
    }
};

// Where a free rectangle's top-left corner is scored for the next item; lower is better.
enum class Rule { ShortSide, BottomLeft, Contact, Area };

using Score = std::pair<long long, long long>;

// Length of the overlap of the segments [a0, a1) and [b0, b1).
int overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

// Maximal free rectangles: every free area of the bin is covered by the largest rectangles
// that fit in it, so an item may go anywhere it fits, not only on a shelf.
class MaxRects {
public:
    MaxRects(int width, int height) : width_(width), height_(height) { free_.push_back({0, 0, width, height}); }

    bool insert(int w, int h, Rule rule, Rect& out) {
        Score best{LLONG_MAX, LLONG_MAX};
        bool found = false;
        for (const Rect& f : free_) {
            if (f.w < w || f.h < h) continue;
            Rect r{f.x, f.y, w, h};
            Score s = score(f, r, rule);
            if (!found || s < best) {
                best = s;
                out = r;
                found = true;
            }
        }
        if (found) place(out);
        return found;
    }

private:
    Score score(const Rect& f, const Rect& r, Rule rule) const {
        const long long leftW = f.w - r.w, leftH = f.h - r.h;
        switch (rule) {
            case Rule::ShortSide: return {std::min(leftW, leftH), std::max(leftW, leftH)};
            case Rule::BottomLeft: return {r.bottom(), r.x};
            case Rule::Area: return {static_cast<long long>(f.w) * f.h - static_cast<long long>(r.w) * r.h,
                                     std::min(leftW, leftH)};
            case Rule::Contact: break;
        }
        long long contact = 0;
        if (r.x == 0 || r.right() == width_) contact += r.h;
        if (r.y == 0 || r.bottom() == height_) contact += r.w;
        for (const Rect& u : used_) {
            if (u.x == r.right() || u.right() == r.x) contact += overlap(r.y, r.bottom(), u.y, u.bottom());
            if (u.y == r.bottom() || u.bottom() == r.y) contact += overlap(r.x, r.right(), u.x, u.right());
        }
        return {-contact, r.bottom()};
    }

    void place(const Rect& r) {
        std::vector<Rect>& kept = spare_;
        std::vector<Rect>& added = added_;
        kept.clear();
        added.clear();
        for (const Rect& f : free_) {
            if (!f.overlaps(r)) {
                kept.push_back(f);
                continue;
            }
            if (r.x > f.x) added.push_back({f.x, f.y, r.x - f.x, f.h});
            if (r.right() < f.right()) added.push_back({r.right(), f.y, f.right() - r.right(), f.h});
            if (r.y > f.y) added.push_back({f.x, f.y, f.w, r.y - f.y});
            if (r.bottom() < f.bottom()) added.push_back({f.x, r.bottom(), f.w, f.bottom() - r.bottom()});
        }
        // The kept rectangles are maximal among themselves and none lies inside a new one (each new
        // one lies inside a rectangle they were not inside); only the new ones need checking.
        std::vector<bool>& gone = gone_;
        gone.assign(added.size(), false);
        for (size_t i = 0; i < added.size(); ++i) {
            for (const Rect& k : kept)
                if (k.contains(added[i])) {
                    gone[i] = true;
                    break;
                }
            for (size_t j = 0; j < added.size() && !gone[i]; ++j)
                if (j != i && !gone[j] && added[j].contains(added[i])) gone[i] = true;
        }
        for (size_t i = 0; i < added.size(); ++i)
            if (!gone[i]) kept.push_back(added[i]);
        std::swap(free_, spare_);
        used_.push_back(r);
    }

    int width_, height_;
    std::vector<Rect> free_;
    std::vector<Rect> used_;
    std::vector<Rect> spare_, added_;  // reused by every placement
    std::vector<bool> gone_;
};

struct Layout {
    std::vector<Rect> cells;  // in the order of the items tried
    int width = 0, height = 0;
};

// Packs the cells (items grown by the padding) into a bin the padding smaller than the sheet on
// the right and bottom; the frame then sits `padding` into its cell, which leaves the padding
// between frames and along every border.
bool tryPack(const std::vector<PackItem*>& order, int padding, Rule rule, int width, int height,
             Layout& out) {
    MaxRects bin(width - padding, height - padding);
    out.cells.clear();
    out.width = out.height = 0;
    for (const PackItem* it : order) {
        Rect r;
        if (!bin.insert(it->width + padding, it->height + padding, rule, r)) return false;
        out.cells.push_back(r);
        out.width = std::max(out.width, r.right() + padding);
        out.height = std::max(out.height, r.bottom() + padding);
    }
    return true;
}

// Smaller area first; then the squarer sheet, then the narrower one.
bool better(const Layout& a, const Layout& b) {
    const long long areaA = static_cast<long long>(a.width) * a.height;
    const long long areaB = static_cast<long long>(b.width) * b.height;
    if (areaA != areaB) return areaA < areaB;
    if (std::max(a.width, a.height) != std::max(b.width, b.height))
        return std::max(a.width, a.height) < std::max(b.width, b.height);
    return a.width < b.width;
}

using Order = std::function<bool(const PackItem*, const PackItem*)>;

// Each order puts the larger items first by its own measure; the name breaks ties, so the
// layout does not depend on the order the items arrive in.
std::vector<Order> orders() {
    auto by = [](auto key) -> Order {
        return [key](const PackItem* a, const PackItem* b) {
            auto ka = key(*a), kb = key(*b);
            if (ka != kb) return ka > kb;
            if (a->width != b->width) return a->width > b->width;
            if (a->height != b->height) return a->height > b->height;
            return a->name < b->name;
        };
    };
    return {
        by([](const PackItem& i) { return std::make_pair(i.height, i.width); }),
        by([](const PackItem& i) { return static_cast<long long>(i.width) * i.height; }),
        by([](const PackItem& i) { return std::make_pair(std::max(i.width, i.height), std::min(i.width, i.height)); }),
        by([](const PackItem& i) { return std::make_pair(i.width, i.height); }),
        by([](const PackItem& i) { return i.width + i.height; }),
    };
}

}  // namespace

PackResult pack(std::vector<PackItem>& items, int padding, int maxSide) {
    if (items.empty()) return {1, 1};
    if (padding < 0) throw std::runtime_error("packer: negative padding");
    long long cellArea = 0;
    int widest = 0, tallest = 0;
    for (const auto& it : items) {
        if (it.width <= 0 || it.height <= 0) throw std::runtime_error("packer: empty frame " + it.name);
        cellArea += static_cast<long long>(it.width + padding) * (it.height + padding);
        widest = std::max(widest, it.width);
        tallest = std::max(tallest, it.height);
    }
    const int minWidth = widest + 2 * padding, minHeight = tallest + 2 * padding;
    if (minWidth > maxSide || minHeight > maxSide)
        throw std::runtime_error("packer: a frame does not fit into a sheet of " + std::to_string(maxSide) + " px");

    Layout best, trial;
    std::vector<PackItem*> bestOrder;
    long long bestArea = LLONG_MAX;
    for (const Order& less : orders()) {
        std::vector<PackItem*> order;
        for (auto& it : items) order.push_back(&it);
        std::sort(order.begin(), order.end(), less);
        for (Rule rule : {Rule::ShortSide, Rule::BottomLeft, Rule::Contact, Rule::Area}) {
            // Widths a fraction of a percent apart give nearly the same sheets; the widest sheet
            // is always tried, as it holds the most.
            for (int width = minWidth, last = 0; last != maxSide;
                 width = std::min(maxSide, width + std::max(1, width / 256))) {
                last = width;
                // No sheet of this width can hold the cells in less height than this.
                const long long binWidth = width - padding;
                const long long low = std::max<long long>(minHeight, (cellArea + binWidth - 1) / binWidth + padding);
                if (low > maxSide || width * low >= bestArea) continue;
                int lo = static_cast<int>(low);
                int hi = static_cast<int>(std::min<long long>(maxSide, (bestArea - 1) / width));
                if (!tryPack(order, padding, rule, width, hi, trial)) continue;
                Layout found = trial;
                hi = trial.height;
                // The smallest height that still takes every item (one that fails ends the search
                // below it, though a luckier one might exist).
                while (lo < hi) {
                    int mid = lo + (hi - lo) / 2;
                    if (tryPack(order, padding, rule, width, mid, trial)) {
                        found = trial;
                        hi = trial.height;
                    } else {
                        lo = mid + 1;
                    }
                }
                if (bestOrder.empty() || better(found, best)) {
                    best = found;
                    bestOrder = order;
                    bestArea = static_cast<long long>(best.width) * best.height;
                }
            }
        }
    }
    if (bestOrder.empty())
        throw std::runtime_error("packer: the frames do not fit into a sheet of " + std::to_string(maxSide) + " px");
    for (size_t i = 0; i < bestOrder.size(); ++i) {
        bestOrder[i]->x = best.cells[i].x + padding;
        bestOrder[i]->y = best.cells[i].y + padding;
    }
    return {best.width, best.height};
}

}  // namespace assetgen
