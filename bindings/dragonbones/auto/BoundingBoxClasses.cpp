// Bounding boxes on the `dragonBones` object: the shape base and the three shapes,
// which script may also create.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/model/EllipseBoundingBoxData.h"
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"
#include "dragonbones/runtime/model/RectangleBoundingBoxData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Argument converter for a list of floats. It fills the caller's vector and reports through its
// return value whether the script value could be read; the polygon table names it for the vertex
// argument.
struct AsFloatArray {
    static bool from(const se::Value& v, std::vector<float>* out) { return seval_to_std_vector_float(v, out); }
};

// The colour crosses as one unsigned 32-bit number, so values above 2147483647 keep their
// sign-free meaning.
uint32_t boxColor(BoundingBoxData* self) { return self->color; }
void setBoxColor(BoundingBoxData* self, uint32_t value) { self->color = value; }
float boxWidth(BoundingBoxData* self) { return self->width; }
void setBoxWidth(BoundingBoxData* self, float value) { self->width = value; }
float boxHeight(BoundingBoxData* self) { return self->height; }
void setBoxHeight(BoundingBoxData* self, float value) { self->height = value; }

// Typed as Point* so that the defaults match the point parameters; a plain nullptr would have
// another type.
constexpr Point* kNoPoint = nullptr;

// The base shape has neither constructor nor finalizer, while the three concrete shapes below have
// both. The properties and the instance methods they share are listed once, here.
constexpr auto kBoundingBoxData = kb::bindClass<DragonBonesModule, BoundingBoxData, BaseObject>(
    "BoundingBoxData", kb::noConstructor, kb::noFinalizer)
    .rows(kb::property("color", "color", &boxColor, &setBoxColor),
          kb::property("width", "width", &boxWidth, &setBoxWidth),
          kb::property("height", "height", &boxHeight, &setBoxHeight),
          kb::method("intersectsSegment", &BoundingBoxData::intersectsSegment).defaults<4>(kNoPoint, kNoPoint, kNoPoint),
          kb::method("containsPoint", &BoundingBoxData::containsPoint),
          kb::method("getType", &BoundingBoxData::getType),
          kb::method("setType", &BoundingBoxData::setType));

// The static test takes eight leading arguments, so its defaults begin at index 8: a call with
// eight gets null points at indexes 8, 9 and 10. The instance method of the base needs only four
// before its points.
constexpr auto kRectangleBoundingBoxData = kb::bindClass<DragonBonesModule, RectangleBoundingBoxData, BoundingBoxData>(
    "RectangleBoundingBoxData", kb::constructor<>, kb::finalizer)
    .rows(kb::staticFunction("rectangleIntersectsSegment", &RectangleBoundingBoxData::rectangleIntersectsSegment)
              .defaults<8>(kNoPoint, kNoPoint, kNoPoint),
          kb::staticFunction("getTypeIndex", &RectangleBoundingBoxData::getTypeIndex));

// As with the rectangle, the three points follow eight required arguments. If the native signature
// gains or loses a parameter, the number in defaults<8> has to move with it.
constexpr auto kEllipseBoundingBoxData = kb::bindClass<DragonBonesModule, EllipseBoundingBoxData, BoundingBoxData>(
    "EllipseBoundingBoxData", kb::constructor<>, kb::finalizer)
    .rows(kb::staticFunction("getTypeIndex", &EllipseBoundingBoxData::getTypeIndex),
          kb::staticFunction("ellipseIntersectsSegment", &EllipseBoundingBoxData::ellipseIntersectsSegment)
              .defaults<8>(kNoPoint, kNoPoint, kNoPoint));

float polygonX(PolygonBoundingBoxData* self) { return self->x; }
void setPolygonX(PolygonBoundingBoxData* self, float value) { self->x = value; }
float polygonY(PolygonBoundingBoxData* self) { return self->y; }
void setPolygonY(PolygonBoundingBoxData* self, float value) { self->y = value; }
// Builds a new script array of numbers from the vertices. Changing that array does not change the
// polygon, and a later call builds another one.
se::Value getVertices(PolygonBoundingBoxData* self) { return kb::numberArrayOf(&self->vertices); }

// The fifth converter, AsFloatArray, belongs to the vertex list at index 4. The points come right
// after it, hence defaults<5>: a call with four numbers and a list gets null at indexes 5, 6 and
// 7.
constexpr auto kPolygonBoundingBoxData = kb::bindClass<DragonBonesModule, PolygonBoundingBoxData, BoundingBoxData>(
    "PolygonBoundingBoxData", kb::constructor<>, kb::finalizer)
    .rows(kb::property("x", "x", &polygonX, &setPolygonX),
          kb::property("y", "y", &polygonY, &setPolygonY),
          kb::method("getVertices", "getVertices", &getVertices).result<kb::AsScriptValue>(),
          kb::staticFunction("getTypeIndex", &PolygonBoundingBoxData::getTypeIndex),
          kb::staticFunction("polygonIntersectsSegment", &PolygonBoundingBoxData::polygonIntersectsSegment)
              .args<kb::Std, kb::Std, kb::Std, kb::Std, AsFloatArray>()
              .defaults<5>(kNoPoint, kNoPoint, kNoPoint));

}  // namespace

bool js_register_dragonbones_BoundingBoxData(se::Object* ns) { return kb::registerClass<kBoundingBoxData>(ns); }
// Script can create this shape with new and no arguments, and the finalizer in its table covers
// the objects made that way.
bool js_register_dragonbones_RectangleBoundingBoxData(se::Object* ns) {
    return kb::registerClass<kRectangleBoundingBoxData>(ns);
}
bool js_register_dragonbones_EllipseBoundingBoxData(se::Object* ns) {
    return kb::registerClass<kEllipseBoundingBoxData>(ns);
}
bool js_register_dragonbones_PolygonBoundingBoxData(se::Object* ns) {
    return kb::registerClass<kPolygonBoundingBoxData>(ns);
}
