#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace kite {
namespace host {

class ShapeLayer;

// What draws a view: its corner rounding, border, shadow and mask, and the layers added
// on top of its background (gradients, lines). Frames of sublayers are in the owning
// view's coordinates.
class Layer {
public:
    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    virtual const char* getKind() const { return "CALayer"; }

    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame);
    double getCornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius);
    bool getMasksToBounds() const { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    double getBorderWidth() const { return _borderWidth; }
    void setBorderWidth(double width);
    const Color& getBorderColor() const { return _borderColor; }
    void setBorderColor(const Color& color);

    const Color& getShadowColor() const { return _shadowColor; }
    void setShadowColor(const Color& color);
    double getShadowOpacity() const { return _shadowOpacity; }
    void setShadowOpacity(double opacity);
    Size getShadowOffset() const { return _shadowOffset; }
    void setShadowOffset(Size offset);
    double getShadowRadius() const { return _shadowRadius; }
    void setShadowRadius(double radius);

    // A shape whose path clips everything the view draws.
    const std::shared_ptr<ShapeLayer>& getMask() const { return _mask; }
    void setMask(std::shared_ptr<ShapeLayer> mask);

    const std::vector<std::shared_ptr<Layer>>& getSublayers() const { return _sublayers; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void removeAllSublayers();

    // Draws this layer's own content and then its sublayers, in the context's
    // coordinates (the owning view's).
    void render(cairo_t* context) const;

protected:
    virtual void drawContents(cairo_t* context) const {}
    static void changed();

private:
    Rect _frame;
    double _cornerRadius = 0.0;
    bool _masksToBounds = false;
    double _borderWidth = 0.0;
    Color _borderColor = Color::black();
    Color _shadowColor = Color::black();
    double _shadowOpacity = 0.0;
    Size _shadowOffset{0.0, -3.0};
    double _shadowRadius = 3.0;
    std::shared_ptr<ShapeLayer> _mask;
    std::vector<std::shared_ptr<Layer>> _sublayers;
};

}  // namespace host
}  // namespace kite
