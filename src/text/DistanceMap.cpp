// The signed-distance images of the glyph cache: the anti-aliased Euclidean distance transform of
// Gustavson and Strand ("edtaa3"), run outside and inside the shape.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <cstddef>
#include <vector>

#include "text/GlyphCache.h"

namespace glte {

namespace {

constexpr double kSqrt2 = 1.4142136;
// Stands for "no edge found yet". It must exceed any real distance in an image, since relax
// replaces it only with something smaller.
constexpr double kFar = 1000000.0;
// A new distance must win by more than this. Without the margin, rounding noise could keep setting
// changed_ and the loop in run might not end.
constexpr double kEpsilon = 1e-3;

// Gradient of the edge pixels (coverage strictly between 0 and 1), inner pixels only.
void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy) {
    // The one-pixel border is left out because the 3x3 neighbourhood would reach outside the
    // image. Those pixels keep the zeros the caller filled in, and edgeDistance then uses its
    // simple formula.
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (img[k] > 0.0 && img[k] < 1.0) {
                gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                        kSqrt2 * img[k + 1] + img[k + w + 1];
                gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                        kSqrt2 * img[k + w] + img[k + w + 1];
                double length = gx[k] * gx[k] + gy[k] * gy[k];
                if (length > 0.0) {
                    length = std::sqrt(length);
                    gx[k] /= length;
                    gy[k] /= length;
                }
            }
        }
    }
}

// Distance to the edge inside a pixel of coverage a, for the edge direction (gx, gy).
double edgeDistance(double gx, double gy, double a) {
    // For an edge along an axis, or with no known direction, the distance is linear in coverage:
    // 0.25 gives 0.25, and 0.75 gives -0.25, meaning the centre lies inside.
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    // By symmetry all directions fold into one octant with gx >= gy > 0, which also keeps the
    // division below away from zero.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // Below a1 the edge cuts off only a corner triangle, above 1 - a1 it leaves one, and between
    // them the area is linear. For (0.8, 0.6), a1 is 0.375, so a coverage of 0.4 gives (0.5 - 0.4)
    // * 0.8 = 0.08.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Spreads distances from edge pixels over the image by repeated sweeps. Each pixel stores the
// offset from its closest known edge pixel, and neighbours build their own candidates from it. The
// vectors are held by reference and must outlive the object.
class Transform {
public:
    Transform(const std::vector<double>& img, const std::vector<double>& gx, const std::vector<double>& gy, int w,
              int h, std::vector<double>& dist)
        : img_(img), gx_(gx), gy_(gy), w_(w), h_(h), dist_(dist),
          distX_(static_cast<std::size_t>(w) * h, 0), distY_(static_cast<std::size_t>(w) * h, 0) {}

    // Starts with background far away, edge pixels at their sub-pixel distance and full pixels at
    // 0, then sweeps until a whole round improves nothing.
    void run() {
        const std::size_t n = static_cast<std::size_t>(w_) * h_;
        for (std::size_t i = 0; i < n; ++i) {
            if (img_[i] <= 0.0) {
                dist_[i] = kFar;
            } else if (img_[i] < 1.0) {
                dist_[i] = edgeDistance(gx_[i], gy_[i], img_[i]);
            } else {
                dist_[i] = 0.0;
            }
        }
        do {
            changed_ = false;
            // The downward sweep takes distances from above and from the left, then a return run
            // carries them leftwards. The top row is left to the upward sweep, which mirrors this
            // one.
            for (int y = 1; y < h_; ++y) {
                for (int x = 0; x < w_; ++x) {
                    relax(x, y, {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}});
                }
                for (int x = w_ - 2; x >= 0; --x) {
                    relax(x, y, {{1, 0}});
                }
            }
            for (int y = h_ - 2; y >= 0; --y) {
                for (int x = w_ - 1; x >= 0; --x) {
                    relax(x, y, {{1, 0}, {1, 1}, {0, 1}, {-1, 1}});
                }
                for (int x = 1; x < w_; ++x) {
                    relax(x, y, {{-1, 0}});
                }
            }
        } while (changed_);
    }

private:
    struct Step {
        int dx;
        int dy;
    };

    double candidateDistance(int c, int cdx, int cdy, int nx, int ny) const {
        // The offset runs from the edge pixel to pixel c, so subtracting it from c leads back to
        // that edge pixel.
        const int closest = c - cdx - cdy * w_;
        const double a = std::clamp(img_[closest], 0.0, 1.0);
        // Here the neighbour has not found an edge yet: its offset still points to an empty pixel.
        // The value kFar can never win in relax.
        if (a == 0.0) {
            return kFar;
        }
        const double di = std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny);
        // A zero offset means that the edge pixel is the pixel itself, so its own gradient is
        // used. Otherwise the direction towards the pixel serves as the edge direction.
        const double df = di == 0.0 ? edgeDistance(gx_[closest], gy_[closest], a) : edgeDistance(nx, ny, a);
        return di + df;
    }

    void relax(int x, int y, std::initializer_list<Step> steps) {
        const int i = y * w_ + x;
        double old = dist_[i];
        // Pixels at or inside the edge are final and keep their zero offset.
        if (old <= 0.0) {
            return;
        }
        for (const Step& step : steps) {
            const int cx = x + step.dx;
            const int cy = y + step.dy;
            if (cx < 0 || cx >= w_ || cy < 0 || cy >= h_) {
                continue;
            }
            const int c = cy * w_ + cx;
            const int cdx = distX_[c];
            const int cdy = distY_[c];
            // Moves the neighbour's offset over to this pixel. If the left neighbour (step -1, 0)
            // is itself the edge pixel with offset (0, 0), this one gets (1, 0) and a distance of
            // 1 + 0.5 - a.
            const int nx = cdx - step.dx;
            const int ny = cdy - step.dy;
            const double candidate = candidateDistance(c, cdx, cdy, nx, ny);
            if (candidate < old - kEpsilon) {
                distX_[i] = nx;
                distY_[i] = ny;
                dist_[i] = candidate;
                old = candidate;
                changed_ = true;
            }
        }
    }

    const std::vector<double>& img_;
    const std::vector<double>& gx_;
    const std::vector<double>& gy_;
    int w_;
    int h_;
    std::vector<double>& dist_;
    std::vector<int> distX_;
    std::vector<int> distY_;
    bool changed_ = false;
};

std::vector<double> distances(const std::vector<double>& img, int w, int h) {
    const std::size_t n = img.size();
    std::vector<double> gx(n, 0.0);
    std::vector<double> gy(n, 0.0);
    std::vector<double> dist(n, 0.0);
    computeGradient(img, w, h, gx, gy);
    Transform(img, gx, gy, w, h, dist).run();
    // Negative values would count the inner side twice once the two maps are subtracted. At
    // coverage 0.75 on a straight edge, outside is cut from -0.25 to 0 and inside is 0.25, so the
    // field is -0.25.
    for (double& d : dist) {
        d = std::max(d, 0.0);
    }
    return dist;
}

}  // namespace

std::vector<std::uint8_t> makeDistanceMap(const std::uint8_t* image, int width, int height) {
    if (image == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::vector<double> data(n);
    double minimum = DBL_MAX;
    // A tiny positive start keeps the division below defined for an image of zeros.
    double maximum = DBL_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = image[i];
        minimum = std::min(minimum, data[i]);
        maximum = std::max(maximum, data[i]);
    }
    for (double& v : data) {
        v = (v - minimum) / maximum;
    }
    // Must run before the loop that inverts data in place, as the second pass measures the same
    // image with shape and background exchanged.
    const std::vector<double> outside = distances(data, width, height);
    for (double& v : data) {
        v = 1.0 - v;
    }
    const std::vector<double> inside = distances(data, width, height);

    std::vector<double> field(n);
    double smallest = DBL_MAX;
    for (std::size_t i = 0; i < n; ++i) {
        field[i] = outside[i] - inside[i];
        smallest = std::min(smallest, field[i]);
    }
    // The deepest inside point sets the scale, so the range depends on the shape. Outside
    // distances beyond r are clamped.
    const double r = std::fabs(smallest);
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Maps -r to 255, the edge to 127 and +r to 0. With r = 4 a field of 2 gives 0.75, hence
        // 63. An image of zeros has kFar everywhere and comes out as 0.
        const double value = r > 0.0 ? (std::clamp(field[i], -r, r) + r) / (2.0 * r) : 0.5;
        out[i] = static_cast<std::uint8_t>(255.0 * (1.0 - value));
    }
    return out;
}

}  // namespace glte
