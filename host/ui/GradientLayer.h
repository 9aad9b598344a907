#pragma once

#include <vector>

#include "host/ui/Layer.h"

namespace kite {
namespace host {

// An axial gradient over the layer's frame; start and end points are unit coordinates
// of that frame, colours spread evenly between them and held beyond them.
class GradientLayer : public Layer {
public:
    const char* getKind() const override { return "CAGradientLayer"; }

    const std::vector<Color>& getColors() const { return _colors; }
    void setColors(std::vector<Color> colors);
    Point getStartPoint() const { return _startPoint; }
    void setStartPoint(Point point);
    Point getEndPoint() const { return _endPoint; }
    void setEndPoint(Point point);

protected:
    void drawContents(cairo_t* context) const override;

private:
    std::vector<Color> _colors;
    Point _startPoint{0.5, 0.0};
    Point _endPoint{0.5, 1.0};
};

}  // namespace host
}  // namespace kite
