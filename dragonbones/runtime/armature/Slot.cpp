#include "dragonbones/runtime/armature/Slot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/geom/Point.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/ArmatureDisplayData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/BoundingBoxData.h"
#include "dragonbones/runtime/model/BoundingBoxDisplayData.h"
#include "dragonbones/runtime/model/ImageDisplayData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/model/WeightData.h"

namespace dragonBones {

namespace {

// Bit for bit, so a signed zero or a NaN gives the matrix it gave before.
bool sameTransform(const Transform& a, const Transform& b) {
    static_assert(sizeof(Transform) == 6 * sizeof(float), "a transform is its six floats");
    return std::memcmp(&a, &b, sizeof(Transform)) == 0;
}

}  // namespace

void Slot::init(const SlotData* slotData, Armature* armatureValue, void* rawDisplay, void* meshDisplay) {
    if (_slotData) {
        return;
    }
    _slotData = slotData;
    _armature = armatureValue;
    _visibleDirty = _blendModeDirty = _colorDirty = true;
    _blendMode = slotData->blendMode;
    _zOrder = slotData->zOrder;
    _colorTransform = slotData->color ? *slotData->color : ColorTransform();
    _displayIndex = slotData->displayIndex;
    _rawDisplay = rawDisplay;
    _meshDisplay = meshDisplay;
    _deformVertices = new DeformVertices();
    _parent = slotData->parent ? _armature->getBone(slotData->parent->name) : nullptr;
    _armature->_addSlot(this);
    initDisplay(_rawDisplay, false);
    if (_meshDisplay != _rawDisplay) {
        initDisplay(_meshDisplay, false);
    }
    onUpdateDisplay();
    addDisplay();
}

const std::string& Slot::getName() const {
    return _slotData->name;
}

void Slot::setRawDisplayDatas(const std::vector<DisplayData*>* value) {
    if (_rawDisplayDatas == value) {
        return;
    }
    _rawDisplayDatas = value;
    _displayDatas.assign(value ? value->size() : 0, nullptr);
    _displayDirty = true;
}

void Slot::replaceDisplayData(DisplayData* value, int displayIndex) {
    if (displayIndex < 0) {
        displayIndex = _displayIndex < 0 ? 0 : _displayIndex;
    }
    if (_displayDatas.size() <= static_cast<std::size_t>(displayIndex)) {
        _displayDatas.resize(static_cast<std::size_t>(displayIndex) + 1, nullptr);
    }
    _displayDatas[static_cast<std::size_t>(displayIndex)] = value;
    _displayDirty = true;
}

void Slot::setDisplayList(const std::vector<DisplayEntry>& value) {
    _displayList = value;
    _displayDirty = true;
}

void Slot::setDisplayIndex(int value) {
    _setDisplayIndex(value, false);
}

bool Slot::_setDisplayIndex(int value, bool isAnimation) {
    if (isAnimation) {
        if (_animationDisplayIndex == value) {
            return false;
        }
        _animationDisplayIndex = value;
        value = std::min(value, lastDisplayIndex());
    }
    if (_displayIndex == value) {
        return false;
    }
    _displayIndex = value;
    _displayDirty = true;
    return true;
}

int Slot::lastDisplayIndex() const {
    return static_cast<int>(_displayList.size()) - 1;
}

void Slot::clampDisplayIndexToList() {
    _setDisplayIndex(std::min(_displayIndex, lastDisplayIndex()));
}

bool Slot::_setZorder(int value) {
    _zOrder = value;
    _zOrderDirty = true;
    return true;
}

bool Slot::_setColor(const ColorTransform& value) {
    if (_colorTransform == value) {
        return false;
    }
    _colorTransform = value;
    _colorDirty = true;
    return true;
}

void Slot::setVisible(bool value) {
    if (_visible == value) {
        return;
    }
    _visible = value;
    _visibleDirty = true;
    touchRenderState();
}

void Slot::touchRenderState() {
    if (_armature) {
        _armature->touchRenderState();
    }
}

Armature* Slot::getShownChildArmature() const {
    if (!_displayDirty) {
        return _childArmature;
    }
    if (_displayIndex < 0 || static_cast<std::size_t>(_displayIndex) >= _displayList.size()) {
        return nullptr;
    }
    const DisplayEntry& entry = _displayList[static_cast<std::size_t>(_displayIndex)];
    return entry.second == DisplayType::Armature ? static_cast<Armature*>(entry.first) : nullptr;
}

void Slot::setChildArmature(Armature* value) {
    if (_childArmature == value) {
        return;
    }
    if (_displayIndex < 0) {
        return;
    }
    if (_displayList.size() <= static_cast<std::size_t>(_displayIndex)) {
        _displayList.resize(static_cast<std::size_t>(_displayIndex) + 1, DisplayEntry(nullptr, DisplayType::Image));
    }
    _displayList[static_cast<std::size_t>(_displayIndex)] = DisplayEntry(value, DisplayType::Armature);
    _displayDirty = true;
}

DisplayData* Slot::shownDisplayData() const {
    if (_displayIndex < 0) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(_displayIndex);
    if (index < _displayDatas.size() && _displayDatas[index]) {
        return _displayDatas[index];
    }
    return _rawDisplayDatas && index < _rawDisplayDatas->size() ? (*_rawDisplayDatas)[index] : nullptr;
}

void Slot::bindDeformVertices(const VerticesData* vertices) {
    if (vertices == _deformVertices->verticesData) {
        refreshShowsMesh();
        return;
    }
    std::vector<Bone*> weightBones;
    if (vertices && vertices->weight) {
        for (const BoneData* boneData : vertices->weight->bones) {
            weightBones.push_back(boneData ? _armature->getBone(boneData->name) : nullptr);
        }
    }
    _deformVertices->init(vertices, weightBones);
    refreshShowsMesh();
}

const VerticesData* Slot::shownMeshVertices() {
    const DisplayData* display = shownDisplayData();
    const VerticesData* vertices =
        display && display->type == DisplayType::Mesh ? &static_cast<const MeshDisplayData*>(display)->vertices : nullptr;
    bindDeformVertices(vertices);
    return vertices;
}

void Slot::refreshFrameData() {
    touchRenderState();
    _displayData = shownDisplayData();
    origin = _displayData ? &_displayData->transform : nullptr;
    _textureData = nullptr;
    _boundingBoxData = nullptr;
    const VerticesData* vertices = nullptr;
    if (_displayData) {
        switch (_displayData->type) {
            case DisplayType::Image:
                _textureData = static_cast<ImageDisplayData*>(_displayData)->texture;
                break;
            case DisplayType::Mesh:
                _textureData = static_cast<MeshDisplayData*>(_displayData)->texture;
                vertices = &static_cast<MeshDisplayData*>(_displayData)->vertices;
                break;
            case DisplayType::BoundingBox:
                _boundingBoxData = static_cast<BoundingBoxDisplayData*>(_displayData)->boundingBox;
                break;
            default:
                break;
        }
    }
    bindDeformVertices(vertices);
}

void Slot::refreshDisplay() {
    touchRenderState();
    void* const previousDisplay = _display;
    Armature* const previousChild = _childArmature;
    const DisplayData* const previousData = _displayData;
    const TextureData* const previousTexture = _textureData;

    _display = nullptr;
    _childArmature = nullptr;
    if (_displayIndex >= 0 && static_cast<std::size_t>(_displayIndex) < _displayList.size()) {
        const DisplayEntry& entry = _displayList[static_cast<std::size_t>(_displayIndex)];
        _display = entry.first;
        if (entry.second == DisplayType::Armature) {
            _childArmature = static_cast<Armature*>(entry.first);
        }
    }
    refreshFrameData();

    if (_display != previousDisplay) {
        if (_display && previousDisplay) {
            replaceDisplay(previousDisplay, previousChild != nullptr);
        } else if (_display) {
            addDisplay();
        } else {
            removeDisplay();
        }
        _visibleDirty = _blendModeDirty = _colorDirty = true;
    }
    if (_childArmature != previousChild) {
        if (previousChild) {
            previousChild->_parent = nullptr;
        }
        if (_childArmature) {
            _childArmature->_parent = this;
            const auto* shown = _displayData && _displayData->type == DisplayType::Armature
                                    ? static_cast<const ArmatureDisplayData*>(_displayData)
                                    : nullptr;
            _childArmature->_bufferActionsShownAgain(shown && !shown->actions.empty()
                                                         ? shown->actions
                                                         : _childArmature->getArmatureData()->defaultActions);
        }
    }
    if (_displayData != previousData || _textureData != previousTexture || _display != previousDisplay) {
        _textureDirty = true;
    }
    _transformDirty = true;
}

void Slot::refreshShowsMesh() {
    _showsMesh = _display && _display == _meshDisplay && _deformVertices->verticesData;
}

void Slot::update(int cacheFrameIndex) {
    _cachedFrameIndex = cacheFrameIndex;
    if (_displayDirty) {
        _displayDirty = false;
        refreshDisplay();
    }
    if (_textureDirty) {
        _textureDirty = false;
        _pivotX = _pivotY = 0.0f;
        if (_displayData && _displayData->type == DisplayType::Image && _textureData) {
            const auto* image = static_cast<const ImageDisplayData*>(_displayData);
            const float atlasScale = _textureData->parent ? _textureData->parent->scale : 1.0f;
            const float scale = _armature->getArmatureData()->scale / (atlasScale > 0.0f ? atlasScale : 1.0f);
            const Rectangle& rect = _textureData->frame ? *_textureData->frame : _textureData->region;
            // A rotated region lies turned in the atlas: the image is as wide as the region is high.
            const bool turned = _textureData->rotated && !_textureData->frame;
            _pivotX = image->pivot.x * (turned ? rect.height : rect.width) * scale;
            _pivotY = image->pivot.y * (turned ? rect.width : rect.height) * scale;
            if (_textureData->frame) {
                _pivotX += _textureData->frame->x * scale;
                _pivotY += _textureData->frame->y * scale;
            }
        }
        rebuildFrame();
        _transformDirty = true;
    }
    if (_zOrderDirty) {
        _zOrderDirty = false;
        updateZOrder();
    }
    if (_visibleDirty) {
        _visibleDirty = false;
        syncVisible();
    }
    if (_blendModeDirty) {
        _blendModeDirty = false;
        propagateBlendMode();
    }
    if (_colorDirty) {
        _colorDirty = false;
        _updateColor();
    }
    const bool weighted = _showsMesh && _deformVertices->verticesData->weight != nullptr;
    if (_showsMesh) {
        if (_deformVertices->verticesDirty || (weighted && _deformVertices->isBonesUpdate())) {
            _deformVertices->verticesDirty = false;
            deformMesh();
        }
    }
    // Nothing is shown without a display; hit tests bring the matrix up to date themselves.
    // A weighted mesh's vertices are placed in the armature's space by its bones: its slot's
    // matrix is left as it was (the identity unless another display showed before), as the
    // reference runtime leaves it.
    if (_display && !weighted && (_transformDirty || (_parent && _parent->_childrenTransformDirty))) {
        _transformDirty = false;
        updateGlobalTransformMatrix();
        updateLocalMatrix();
    }
}

void Slot::updateGlobalTransformMatrix() {
    Transform local;
    if (origin) {
        local = *origin;
    }
    local.x += offset.x;
    local.y += offset.y;
    local.rotation += offset.rotation;
    local.skew += offset.skew;
    local.scaleX *= offset.scaleX;
    local.scaleY *= offset.scaleY;
    if (!_localMatrixValid || !sameTransform(local, _localTransform)) {
        local.toMatrix(_localMatrix);
        _localTransform = local;
        _localMatrixValid = true;
    }
    globalTransformMatrix = _localMatrix;
    if (_parent) {
        globalTransformMatrix.concat(_parent->globalTransformMatrix);
    }
    _globalDirty = true;
}

void Slot::updateTransformAndMatrix() {
    updateGlobalTransformMatrix();
    updateGlobalTransform();
}

void Slot::invalidUpdate() {
    _displayDirty = true;
    _transformDirty = true;
}

bool Slot::containsPoint(float x, float y) {
    if (!_boundingBoxData) {
        return false;
    }
    updateTransformAndMatrix();
    Matrix inverse = globalTransformMatrix;
    inverse.invert();
    float localX = 0.0f, localY = 0.0f;
    inverse.transformPoint(x, y, localX, localY);
    return _boundingBoxData->containsPoint(localX, localY);
}

int Slot::intersectsSegment(float xA, float yA, float xB, float yB, Point* pointA, Point* pointB,
                            Point* normalRadians) {
    if (!_boundingBoxData) {
        return 0;
    }
    updateTransformAndMatrix();
    Matrix inverse = globalTransformMatrix;
    inverse.invert();
    float localXA = 0.0f, localYA = 0.0f, localXB = 0.0f, localYB = 0.0f;
    inverse.transformPoint(xA, yA, localXA, localYA);
    inverse.transformPoint(xB, yB, localXB, localYB);
    const int hits = _boundingBoxData->intersectsSegment(localXA, localYA, localXB, localYB, pointA, pointB,
                                                         normalRadians);
    // Without a crossing (0, or -1 for a segment inside a rectangle) no point was written.
    if (hits <= 0) {
        return hits;
    }
    if (pointA) {
        globalTransformMatrix.transformPoint(pointA->x, pointA->y, pointA->x, pointA->y);
    }
    if (pointB) {
        globalTransformMatrix.transformPoint(pointB->x, pointB->y, pointB->x, pointB->y);
    }
    if (normalRadians) {
        float dx = 0.0f, dy = 0.0f;
        globalTransformMatrix.transformPoint(std::cos(normalRadians->x), std::sin(normalRadians->x), dx, dy, true);
        normalRadians->x = std::atan2(dy, dx);
        globalTransformMatrix.transformPoint(std::cos(normalRadians->y), std::sin(normalRadians->y), dx, dy, true);
        normalRadians->y = std::atan2(dy, dx);
    }
    return hits;
}

void Slot::clearObject() {
    for (const DisplayEntry& entry : _displayList) {
        if (entry.second == DisplayType::Armature && entry.first) {
            static_cast<Armature*>(entry.first)->returnToPool();
        }
    }
    if (_rawDisplay) {
        disposeDisplay(_rawDisplay, false);
    }
    if (_meshDisplay && _meshDisplay != _rawDisplay) {
        disposeDisplay(_meshDisplay, false);
    }
    delete _deformVertices;
    TransformObject::clearObject();
    displayController.clear();
    _displayDirty = _zOrderDirty = _visibleDirty = _blendModeDirty = _colorDirty = false;
    _textureDirty = _transformDirty = false;
    _visible = true;
    _showsMesh = false;
    _blendMode = BlendMode::Normal;
    _displayIndex = -1;
    _animationDisplayIndex = NoAnimationDisplay;
    _zOrder = 0;
    _cachedFrameIndex = -1;
    _pivotX = _pivotY = 0.0f;
    _localMatrix.identity();
    _localTransform.identity();
    _localMatrixValid = false;
    _colorTransform.identity();
    _displayDatas.clear();
    _displayList.clear();
    _slotData = nullptr;
    _rawDisplayDatas = nullptr;
    _displayData = nullptr;
    _boundingBoxData = nullptr;
    _textureData = nullptr;
    _deformVertices = nullptr;
    _rawDisplay = _meshDisplay = _display = nullptr;
    _childArmature = nullptr;
    _parent = nullptr;
    _cachedFrameIndices = nullptr;
}

}  // namespace dragonBones
