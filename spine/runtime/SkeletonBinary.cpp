/*
 * Parses a binary skeleton export into a SkeletonData, applying a scale to lengths and positions
 * as they are read. SkeletonBinary checks its arguments and hands the bytes to a reader made for
 * that one call, which walks the sections in file order on top of a bounds-checked input. Later
 * sections refer to earlier ones by index, so the string table, bones, slots, constraints and
 * skins must exist before what names them. Linked meshes are collected while skins are read and
 * resolved once the skins are complete, before the animations that may deform them. A failure is
 * remembered in the input or in the error string, and read() turns either into a deleted skeleton
 * and a null result.
 */
#include "spine/runtime/SkeletonBinary.h"

#include <cmath>
#include <cstring>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AtlasAttachmentLoader.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/ColorTimeline.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/IkConstraintTimeline.h"
#include "spine/runtime/LinkedMeshes.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/PathConstraintMixTimeline.h"
#include "spine/runtime/PathConstraintPositionTimeline.h"
#include "spine/runtime/PathConstraintSpacingTimeline.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/ShearTimeline.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/SpineExtension.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"

namespace spine {

namespace {

// Big-endian values, varints and strings; every read checks the bytes left and a failed
// read leaves the input failed (further reads give zeros).
class BinaryInput {
public:
    // The bytes are borrowed, not copied: they must outlive this object. The range is half open,
    // so _at == _end means that nothing is left.
    BinaryInput(const unsigned char* bytes, size_t length) : _at(bytes), _end(bytes + length), _failed(false) {}

    bool failed() const { return _failed; }
    // _at never passes _end, since a read moves it only after checking the length, so the
    // difference is never negative and the cast cannot wrap.
    size_t remaining() const { return (size_t)(_end - _at); }
    // Moving to the end as well as setting the flag makes the later reads fail by their ordinary
    // length check, and makes remaining() 0, so a count taken afterwards fails too.
    void fail() { _failed = true; _at = _end; }

    int byte() {
        if (_at >= _end) {
            fail();
            return 0;
        }
        return *_at++;
    }
    signed char signedByte() { return (signed char)byte(); }
    bool boolean() { return byte() != 0; }
    unsigned int int32() {
        if (remaining() < 4) {
            fail();
            return 0;
        }
        // The first byte is the highest: 00 00 01 02 gives 258. The casts to unsigned come before
        // the shifts because a byte of 0x80 or more, promoted to int and shifted by 24, would not
        // fit a signed int.
        unsigned int value = (unsigned int)_at[0] << 24 | (unsigned int)_at[1] << 16 | (unsigned int)_at[2] << 8 | _at[3];
        _at += 4;
        return value;
    }
    float float32() {
        unsigned int bits = int32();
        float value;
        // Copies the bit pattern, since reading an int through a float pointer would break the
        // aliasing rules.
        std::memcpy(&value, &bits, 4);
        // An infinity or NaN counts as damage, so that it cannot spread through the transforms
        // computed from it later. The value returned is then 0, as for a read past the end.
        if (!std::isfinite(value)) fail();
        return _failed ? 0 : value;
    }
    unsigned short shortValue() {
        if (remaining() < 2) {
            fail();
            return 0;
        }
        unsigned short value = (unsigned short)(_at[0] << 8 | _at[1]);
        _at += 2;
        return value;
    }
    // Seven bits a byte, lowest group first, with the top bit set while more follow: AC 02 gives
    // 44 + 2 * 128 = 300. At most five bytes are taken, and of the fifth only the low four bits
    // fit the result. A continuation bit on the fifth byte is ignored. If the input ends inside
    // the number the groups read so far are returned, so test failed() before relying on the
    // value.
    unsigned int varint() {
        unsigned int result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            int b = byte();
            result |= (unsigned int)(b & 0x7f) << shift;
            if (!(b & 0x80)) return result;
        }
        return result;
    }
    int signedVarint() {
        unsigned int value = varint();
        // Undoes zigzag coding, where the lowest bit carries the sign: 0, 1, 2, 3 become 0, -1, 1,
        // -2. For an odd value ~1 + 1 is all ones, so the exclusive or flips every bit; for an
        // even one it is 0 and changes nothing. Staying unsigned keeps the negation well defined.
        return (int)((value >> 1) ^ (~(value & 1) + 1));
    }
    // A count of items needing at least `bytesEach` bytes each: larger than the file could
    // hold fails before anything is allocated for it.
    size_t count(size_t bytesEach = 1) {
        unsigned int n = varint();
        // Dividing what remains, instead of multiplying n, cannot overflow. With 100 bytes left
        // and 35 bytes an item, 2 items pass and 3 fail. The minimum passed in must not exceed the
        // smallest size an item can take, or valid files would be refused; a smaller one only
        // makes the check looser.
        if (_failed || (bytesEach && (size_t)n > remaining() / bytesEach)) {
            fail();
            return 0;
        }
        return n;
    }
    String string() {
        // The stored number is the byte length plus one, which leaves 0 free to mean no string at
        // all: 6 announces five bytes. Callers tell the null string from one of no characters with
        // isNull(), for instance to fall back to another name.
        unsigned int length = varint();
        if (_failed || length == 0) return String();
        if (length == 1) return String("");
        if (length - 1 > remaining()) {
            fail();
            return String();
        }
        String value((const char*)_at, (size_t)(length - 1));
        _at += length - 1;
        return value;
    }

private:
    const unsigned char* _at;
    const unsigned char* _end;
    bool _failed;
};

// Red is in the highest byte and alpha in the lowest: 0xff800040 gives red 1, green 128/255, blue
// 0 and alpha 64/255.
void rgba(Color& color, unsigned int value) {
    color.set(((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
              (value & 0xff) / 255.0f);
}

// Holds the state of a single read. The bool methods return true to go on and false to stop. They
// consume the input strictly in file order, so moving, adding or dropping one read shifts the
// meaning of all bytes after it, even where the value read looks unimportant.
class BinarySkeletonReader {
public:
    BinarySkeletonReader(AttachmentLoader& loader, float scale, String& error, const unsigned char* bytes, size_t length)
        : _loader(loader), _scale(scale), _error(error), _in(bytes, length), _data(nullptr), _nonessential(false) {}

    SkeletonData* read();

private:
    // Keeps the first message, which is the closest to the cause; failures reported while
    // unwinding do not replace it. The result is always false so that callers can return the call
    // itself. A null detail adds no colon.
    bool fail(const char* what, const String& detail = String()) {
        if (_error.isEmpty()) {
            _error = what;
            if (!detail.isNull()) {
                _error.append(": ");
                _error.append(detail);
            }
        }
        return false;
    }
    // Mind the sense, which is the reverse of the name: true means that the input is still good
    // and reading may go on, false that it has failed and the error is recorded.
    bool truncated() { return _in.failed() ? fail("Skeleton binary is truncated or damaged") : true; }
    // References into the string table are counted from 1, with 0 for null: 3 gives _strings[2].
    // The table must already be filled by header(). Names that are stored in place are read with
    // _in.string() instead, and the two forms are not interchangeable.
    bool stringRef(String& out) {
        unsigned int index = _in.varint();
        if (index == 0) {
            out = String();
            return truncated();
        }
        if (index > _strings.size()) return fail("Skeleton binary string reference out of range");
        out = _strings[index - 1];
        return truncated();
    }
    // Reads an index and looks it up in a list built earlier. A bad index fails the input as a
    // whole, so a caller may store the null and leave it to the next truncated() to stop the read.
    // A caller that dereferences the result must check first.
    template <typename T>
    T* indexed(Vector<T*>& items) {
        unsigned int index = _in.varint();
        if (_in.failed() || index >= items.size()) {
            _in.fail();
            return nullptr;
        }
        return items[index];
    }
    bool header();
    bool bones();
    bool slots();
    bool constraintBones(Vector<BoneData*>& bones);
    bool constraints();
    Skin* skin(bool isDefault);
    bool slotEntries(Skin& skin, size_t slotCount);
    bool attachment(Skin& skin, size_t slotIndex, const String& entryName, Attachment*& out);
    bool vertices(VertexAttachment& attachment, size_t vertexCount);
    bool linkMeshes();
    bool events();
    bool animation(const String& name);
    bool curve(CurveTimeline& timeline, size_t frame);
    bool slotTimelines(Vector<Timeline*>& timelines, float& duration);
    bool boneTimelines(Vector<Timeline*>& timelines, float& duration);
    bool constraintTimelines(Vector<Timeline*>& timelines, float& duration);
    bool deformTimelines(Vector<Timeline*>& timelines, float& duration);
    bool drawOrderTimeline(Vector<Timeline*>& timelines, float& duration);
    bool eventTimeline(Vector<Timeline*>& timelines, float& duration);

    // Borrowed from the caller, like the error string below, so both must outlive the reader.
    AttachmentLoader& _loader;
    float _scale;
    // The caller's own string. It has to be empty when reading starts, because fail() writes only
    // into an empty one and read() takes any text in it as a failure.
    String& _error;
    BinaryInput _in;
    // Made by read(), which gives it to the caller on success and deletes it on failure. The
    // reader has no destructor of its own that would free it.
    SkeletonData* _data;
    // Set by the header. The file then carries extra fields, such as colors of bones and edges of
    // meshes, which must be consumed in place even if nobody wants them.
    bool _nonessential;
    Vector<String> _strings;
    // Meshes that take their geometry from another mesh, waiting for linkMeshes(), since the
    // parent may stand in a skin not read yet.
    LinkedMeshes _linkedMeshes;
};

bool BinarySkeletonReader::header() {
    _data->setHash(_in.string());
    String version = _in.string();
    if (!truncated()) return false;
    // Accepts 3.8 itself and anything starting with "3.8.", such as 3.8.99, but not 3.80. The
    // layout below is fixed to this version, so the check comes before any field that depends on
    // it.
    if (!(version == "3.8" || version.startsWith("3.8."))) return fail("Unsupported skeleton version (3.8.x is read)", version.isNull() ? String("none") : version);
    _data->setVersion(version);
    _data->setX(_in.float32());
    _data->setY(_in.float32());
    _data->setWidth(_in.float32());
    _data->setHeight(_in.float32());
    _nonessential = _in.boolean();
    if (_nonessential) {
        _data->setFps(_in.float32());
        _data->setImagesPath(_in.string());
        _data->setAudioPath(_in.string());
    }
    size_t count = _in.count();
    // If the table cannot be allocated no message is set here; read() then supplies its general
    // one.
    if (!truncated() || !_strings.ensureCapacity(count)) return false;
    for (size_t i = 0; i < count && !_in.failed(); ++i) _strings.add(_in.string());
    return truncated();
}

bool BinarySkeletonReader::bones() {
    // 35 bytes is the smallest bone: one for the name's length, 32 for eight floats, one for the
    // mode and one for the flag. A parent index is not counted because the first bone stores none.
    size_t count = _in.count(35);
    for (size_t i = 0; i < count && truncated(); ++i) {
        String name = _in.string();
        // The lookup sees just the bones added so far, so a parent must come before its children
        // and no bone can be its own ancestor. Code that walks the list from front to back can
        // rely on that order.
        BoneData* parent = i == 0 ? nullptr : indexed(_data->getBones());
        // A bad parent index has given null here. Without this check the bone would be built as a
        // second root.
        if (!truncated()) return false;
        BoneData* bone = new (__FILE__, __LINE__) BoneData((int)i, name, parent);
        // Added before its fields are read, so that a failure part way leaves it in the skeleton
        // data and not loose. The other objects read below follow the same pattern.
        _data->getBones().add(bone);
        bone->setRotation(_in.float32());
        // Positions and lengths take the scale; rotation, scale factors and shear do not, as they
        // have no unit of length.
        bone->setX(_in.float32() * _scale);
        bone->setY(_in.float32() * _scale);
        bone->setScaleX(_in.float32());
        bone->setScaleY(_in.float32());
        bone->setShearX(_in.float32());
        bone->setShearY(_in.float32());
        bone->setLength(_in.float32() * _scale);
        unsigned int mode = _in.varint();
        // Checked before the cast, so that no number outside the known modes is stored as a
        // TransformMode.
        if (mode > 4) return fail("Unknown transform mode in skeleton binary");
        bone->setTransformMode((TransformMode)mode);
        bone->setSkinRequired(_in.boolean());
        if (_nonessential) rgba(bone->getColor(), _in.int32());
    }
    return truncated();
}

bool BinarySkeletonReader::slots() {
    size_t count = _in.count(11);
    for (size_t i = 0; i < count && truncated(); ++i) {
        String name = _in.string();
        BoneData* bone = indexed(_data->getBones());
        // The constructor below takes the bone by reference, so a null from a bad index must stop
        // the read here.
        if (!truncated()) return false;
        SlotData* slot = new (__FILE__, __LINE__) SlotData((int)i, name, *bone);
        _data->getSlots().add(slot);
        rgba(slot->getColor(), _in.int32());
        unsigned int dark = _in.int32();
        // All bits set means that the slot has no dark color. Otherwise the layout is not that of
        // rgba(): the top byte is unused and red, green and blue follow, so 0x00ff0000 is pure
        // red.
        if (dark != 0xffffffffu) {
            slot->getDarkColor().set(((dark >> 16) & 0xff) / 255.0f, ((dark >> 8) & 0xff) / 255.0f, (dark & 0xff) / 255.0f, 1);
            slot->setHasDarkColor(true);
        }
        // Null when the slot shows nothing in the set-up pose. It is just a name at this point,
        // since the skins that hold the attachments are read later.
        String attachment;
        if (!stringRef(attachment)) return false;
        slot->setAttachmentName(attachment);
        unsigned int blend = _in.varint();
        if (blend > 3) return fail("Unknown blend mode in skeleton binary");
        slot->setBlendMode((BlendMode)blend);
    }
    return truncated();
}

// Reads a count and that many bone indices, appending to the list. An index out of range adds
// nothing and fails the input, which ends the loop and makes the result false.
bool BinarySkeletonReader::constraintBones(Vector<BoneData*>& bones) {
    size_t count = _in.count();
    for (size_t i = 0; i < count && truncated(); ++i) {
        BoneData* bone = indexed(_data->getBones());
        if (bone) bones.add(bone);
    }
    return truncated();
}

// Three lists in a fixed order: IK, transform, path. Skins and timelines refer to each kind by its
// index in its own list, so the order within a list must be kept.
bool BinarySkeletonReader::constraints() {
    size_t count = _in.count(17);
    for (size_t i = 0; i < count && truncated(); ++i) {
        IkConstraintData* c = new (__FILE__, __LINE__) IkConstraintData(_in.string());
        _data->getIkConstraints().add(c);
        c->setOrder(_in.varint());
        c->setSkinRequired(_in.boolean());
        if (!constraintBones(c->getBones())) return false;
        // Checked after the list is complete, so both an empty list and one of three or more bones
        // are refused with the constraint's name.
        if (c->getBones().size() == 0 || c->getBones().size() > 2) return fail("IK constraint needs one or two bones", c->getName());
        // May store null after a bad index. The input has then failed, so the loop ends at its
        // next test and the whole skeleton is dropped.
        c->setTarget(indexed(_data->getBones()));
        c->setMix(_in.float32());
        c->setSoftness(_in.float32() * _scale);
        c->setBendDirection(_in.signedByte());
        c->setCompress(_in.boolean());
        c->setStretch(_in.boolean());
        c->setUniform(_in.boolean());
    }
    count = _in.count(46);
    for (size_t i = 0; i < count && truncated(); ++i) {
        TransformConstraintData* c = new (__FILE__, __LINE__) TransformConstraintData(_in.string());
        _data->getTransformConstraints().add(c);
        c->setOrder(_in.varint());
        c->setSkinRequired(_in.boolean());
        if (!constraintBones(c->getBones())) return false;
        c->setTarget(indexed(_data->getBones()));
        c->setLocal(_in.boolean());
        c->setRelative(_in.boolean());
        c->setOffsetRotation(_in.float32());
        c->setOffsetX(_in.float32() * _scale);
        c->setOffsetY(_in.float32() * _scale);
        c->setOffsetScaleX(_in.float32());
        c->setOffsetScaleY(_in.float32());
        c->setOffsetShearY(_in.float32());
        c->setRotateMix(_in.float32());
        c->setTranslateMix(_in.float32());
        c->setScaleMix(_in.float32());
        c->setShearMix(_in.float32());
    }
    count = _in.count(28);
    for (size_t i = 0; i < count && truncated(); ++i) {
        PathConstraintData* c = new (__FILE__, __LINE__) PathConstraintData(_in.string());
        _data->getPathConstraints().add(c);
        c->setOrder(_in.varint());
        c->setSkinRequired(_in.boolean());
        if (!constraintBones(c->getBones())) return false;
        // A path constraint aims at a slot, not a bone as the other two kinds do, because the path
        // it follows is the attachment shown in that slot.
        c->setTarget(indexed(_data->getSlots()));
        unsigned int position = _in.varint(), spacing = _in.varint(), rotate = _in.varint();
        // The three modes are tested before being cast, and before the values below, whose scaling
        // depends on them.
        if (position > 1 || spacing > 2 || rotate > 2) return fail("Unknown path constraint mode in skeleton binary");
        c->setPositionMode((PositionMode)position);
        c->setSpacingMode((SpacingMode)spacing);
        c->setRotateMode((RotateMode)rotate);
        c->setOffsetRotation(_in.float32());
        float positionValue = _in.float32();
        // Only a fixed position is a distance. At scale 0.5 a fixed 40 becomes 20, while a value
        // in the other mode is a proportion and stays as stored. Spacing follows the same rule
        // with two modes that hold distances. constraintTimelines() repeats these tests, and the
        // two must agree or an animated constraint would jump away from its set-up.
        c->setPosition(position == PositionMode_Fixed ? positionValue * _scale : positionValue);
        float spacingValue = _in.float32();
        c->setSpacing(spacing == SpacingMode_Length || spacing == SpacingMode_Fixed ? spacingValue * _scale : spacingValue);
        c->setRotateMix(_in.float32());
        c->setTranslateMix(_in.float32());
    }
    return truncated();
}

// Fills an attachment's geometry in one of two forms. Without weights the vertex list holds x, y
// pairs and the bone list stays empty, which is how deformTimelines() tells the forms apart. With
// weights the bone list holds, for each vertex, a count followed by that many bone indices, and
// the vertex list holds x, y, weight for each of those bones.
bool BinarySkeletonReader::vertices(VertexAttachment& attachment, size_t vertexCount) {
    // The length is in floats after posing, two for each vertex, whichever form is stored.
    size_t length = vertexCount * 2;
    attachment.setWorldVerticesLength(length);
    if (!_in.boolean()) {
        // Tests for all the floats at once, before memory is reserved for them.
        if (length > _in.remaining() / 4) {
            _in.fail();
            return truncated();
        }
        Vector<float>& vertices = attachment.getVertices();
        vertices.ensureCapacity(length);
        for (size_t i = 0; i < length; ++i) vertices.add(_in.float32() * _scale);
        return truncated();
    }
    Vector<size_t>& bones = attachment.getBones();
    Vector<float>& weights = attachment.getVertices();
    size_t boneCount = _data->getBones().size();
    for (size_t v = 0; v < vertexCount && truncated(); ++v) {
        // Each influence takes at least 13 bytes, one for the bone index and twelve for three
        // floats. A vertex bound to bones 2 and 5 adds 2, 2, 5 to the bone list and six floats to
        // the other.
        size_t count = _in.count(13);
        if (count > boneCount) return fail("Bad bone count in the vertices of", attachment.getName());
        bones.add(count);
        for (size_t k = 0; k < count; ++k) {
            unsigned int bone = _in.varint();
            // A read that failed may have returned part of a number; skipping the test then lets
            // the failure be reported as a truncated file and not as a bad index.
            if (!_in.failed() && bone >= boneCount) return fail("Bone index out of range in the vertices of", attachment.getName());
            bones.add(bone);
            weights.add(_in.float32() * _scale);
            weights.add(_in.float32() * _scale);
            // The weight is a proportion, so unlike the two coordinates it is not scaled.
            weights.add(_in.float32());
        }
    }
    return truncated();
}

// Reads one attachment of the type its byte announces. The new object is put in out as soon as it
// exists, before its fields are read, so that the caller can file it in the skin even when this
// returns false; otherwise a failure part way would lose it. The loader may refuse by returning
// null, which ends the read.
bool BinarySkeletonReader::attachment(Skin& skin, size_t slotIndex, const String& entryName, Attachment*& out) {
    String name;
    if (!stringRef(name)) return false;
    // A name is stored only if it differs from the entry's key in the skin. The path falls back in
    // the same way, first to this name and so possibly to the key.
    if (name.isNull()) name = entryName;
    int type = _in.byte();
    // At the end of the input byte() gives 0, which would otherwise be taken for a region.
    if (!truncated()) return false;
    switch (type) {
        case 0: {
            String path;
            if (!stringRef(path)) return false;
            if (path.isNull()) path = name;
            RegionAttachment* region = _loader.newRegionAttachment(skin, name, path);
            if (!region) return fail("Region not found in atlas", path);
            out = region;
            region->setPath(path);
            region->setRotation(_in.float32());
            region->setX(_in.float32() * _scale);
            region->setY(_in.float32() * _scale);
            region->setScaleX(_in.float32());
            region->setScaleY(_in.float32());
            region->setWidth(_in.float32() * _scale);
            region->setHeight(_in.float32() * _scale);
            rgba(region->getColor(), _in.int32());
            if (!truncated()) return false;
            // Computes the corners from the position, rotation, scale and size set above, so it
            // must follow them. The loader is told of the attachment last, once it is complete.
            region->updateOffset();
            _loader.configureAttachment(region);
            return true;
        }
        case 1: {
            BoundingBoxAttachment* box = _loader.newBoundingBoxAttachment(skin, name);
            if (!box) return fail("Attachment refused by the loader", name);
            out = box;
            size_t vertexCount = _in.count(2);
            if (!vertices(*box, vertexCount)) return false;
            if (_nonessential) rgba(box->getColor(), _in.int32());
            _loader.configureAttachment(box);
            return truncated();
        }
        case 2:
        // Full and linked meshes share the path and color; a linked mesh then stores the names of
        // a skin and a parent in place of geometry.
        case 3: {
            String path;
            if (!stringRef(path)) return false;
            if (path.isNull()) path = name;
            MeshAttachment* mesh = _loader.newMeshAttachment(skin, name, path);
            if (!mesh) return fail("Region not found in atlas", path);
            out = mesh;
            mesh->setPath(path);
            rgba(mesh->getColor(), _in.int32());
            if (type == 3) {
                String skinName, parent;
                if (!stringRef(skinName) || !stringRef(parent)) return false;
                bool inheritDeform = _in.boolean();
                if (_nonessential) {
                    mesh->setWidth(_in.float32() * _scale);
                    mesh->setHeight(_in.float32() * _scale);
                }
                // Only an entry read whole is queued. Its UVs and the loader's configure call are
                // left to linkMeshes(), as there is no geometry to work from yet.
                if (!truncated()) return false;
                // On failure the mesh is the skin's to free, like any attachment read part way.
                return _linkedMeshes.add(mesh, skinName, slotIndex, parent, inheritDeform) ||
                       fail("Out of memory reading linked mesh", name);
            }
            // Nine bytes is the least a vertex can take here: eight for its two texture
            // coordinates, and at least one in the vertex data that follows the triangles.
            size_t vertexCount = _in.count(9);
            if (!truncated()) return false;
            Vector<float>& uvs = mesh->getRegionUVs();
            uvs.ensureCapacity(vertexCount * 2);
            for (size_t i = 0; i < vertexCount * 2; ++i) uvs.add(_in.float32());
            size_t triangleCount = _in.count(2);
            if (!truncated()) return false;
            // The count is of indices, not triangles: 12 make four triangles, and 13 would leave
            // one incomplete.
            if (triangleCount % 3 != 0) return fail("Triangle index count of mesh is not a multiple of 3", name);
            Vector<unsigned short>& triangles = mesh->getTriangles();
            triangles.ensureCapacity(triangleCount);
            for (size_t i = 0; i < triangleCount; ++i) {
                unsigned short index = _in.shortValue();
                // Each index is held against the vertex count now, so that drawing can use the
                // triangles without testing them again.
                if (!_in.failed() && index >= vertexCount) return fail("Index out of range in triangles of", name);
                triangles.add(index);
            }
            if (!vertices(*mesh, vertexCount)) return false;
            // The hull's length is kept doubled in an int: a hull past the vertices would overflow it.
            unsigned int hull = _in.varint();
            if (!_in.failed() && hull > vertexCount) return fail("Hull of mesh outside its vertices", name);
            // Counted in vertices in the file and in floats here: a hull of 4 vertices becomes 8.
            mesh->setHullLength((int)hull * 2);
            if (_nonessential) {
                size_t edgeCount = _in.count(2);
                for (size_t i = 0; i < edgeCount; ++i) mesh->getEdges().add(_in.shortValue());
                mesh->setWidth(_in.float32() * _scale);
                mesh->setHeight(_in.float32() * _scale);
            }
            if (!truncated()) return false;
            // Maps the UVs read above into the atlas region, so they have to be in place first.
            mesh->updateUVs();
            _loader.configureAttachment(mesh);
            return true;
        }
        case 4: {
            PathAttachment* path = _loader.newPathAttachment(skin, name);
            if (!path) return fail("Attachment refused by the loader", name);
            out = path;
            path->setClosed(_in.boolean());
            path->setConstantSpeed(_in.boolean());
            size_t vertexCount = _in.count(2);
            if (!vertices(*path, vertexCount)) return false;
            // One length for every three vertices, because a curve of the path has one point and
            // two handles: 12 vertices give 4 lengths. The count is not stored in the file, so it
            // is tested against the remaining bytes here.
            size_t lengths = vertexCount / 3;
            if (lengths > _in.remaining() / 4) _in.fail();
            for (size_t i = 0; i < lengths && !_in.failed(); ++i) path->getLengths().add(_in.float32() * _scale);
            if (_nonessential) rgba(path->getColor(), _in.int32());
            _loader.configureAttachment(path);
            return truncated();
        }
        case 5: {
            PointAttachment* point = _loader.newPointAttachment(skin, name);
            if (!point) return fail("Attachment refused by the loader", name);
            out = point;
            point->setRotation(_in.float32());
            point->setX(_in.float32() * _scale);
            point->setY(_in.float32() * _scale);
            if (_nonessential) rgba(point->getColor(), _in.int32());
            _loader.configureAttachment(point);
            return truncated();
        }
        case 6: {
            ClippingAttachment* clip = _loader.newClippingAttachment(skin, name);
            if (!clip) return fail("Attachment refused by the loader", name);
            out = clip;
            // The slot at which clipping stops, by index; slots are read before skins, so it can
            // be looked up at once.
            clip->setEndSlot(indexed(_data->getSlots()));
            size_t vertexCount = _in.count(2);
            if (!vertices(*clip, vertexCount)) return false;
            if (_nonessential) rgba(clip->getColor(), _in.int32());
            _loader.configureAttachment(clip);
            return truncated();
        }
        default:
            return fail("Unknown attachment type in skeleton binary");
    }
}

// The default skin is stored without a name, bones or constraints, and as a bare slot count of 0
// when there is none. Null therefore has two meanings: for a named skin it is a failure, but for
// the default one it may just mean absence, and the caller has to look at the error state to tell.
Skin* BinarySkeletonReader::skin(bool isDefault) {
    Skin* skin;
    if (isDefault) {
        size_t slotCount = _in.count(2);
        if (!truncated() || slotCount == 0) return nullptr;
        skin = new (__FILE__, __LINE__) Skin("default");
        _data->getSkins().add(skin);
        _data->setDefaultSkin(skin);
        // Read the entries below with the count already taken.
        return slotEntries(*skin, slotCount) ? skin : nullptr;
    }
    String name;
    if (!stringRef(name)) return nullptr;
    skin = new (__FILE__, __LINE__) Skin(name.isNull() ? String("") : name);
    _data->getSkins().add(skin);
    if (!constraintBones(skin->getBones())) return nullptr;
    // One list takes all three kinds of constraint, each kind stored with its own count and its
    // own index space, in the order in which constraints() read them.
    Vector<ConstraintData*>& constraints = skin->getConstraints();
    size_t count = _in.count();
    for (size_t i = 0; i < count && truncated(); ++i) {
        IkConstraintData* c = indexed(_data->getIkConstraints());
        if (c) constraints.add(c);
    }
    count = _in.count();
    for (size_t i = 0; i < count && truncated(); ++i) {
        TransformConstraintData* c = indexed(_data->getTransformConstraints());
        if (c) constraints.add(c);
    }
    count = _in.count();
    for (size_t i = 0; i < count && truncated(); ++i) {
        PathConstraintData* c = indexed(_data->getPathConstraints());
        if (c) constraints.add(c);
    }
    // If the count itself fails it is 0; slotEntries() then skips its loop and reports the failed
    // input.
    return slotEntries(*skin, _in.count(2)) ? skin : nullptr;
}

// The skin's attachments, slot by slot: false when the file ends or an entry is bad.
bool BinarySkeletonReader::slotEntries(Skin& skin, size_t slotCount) {
    for (size_t i = 0; i < slotCount && truncated(); ++i) {
        unsigned int slotIndex = _in.varint();
        if (slotIndex >= _data->getSlots().size()) return fail("Skin slot index out of range");
        size_t entries = _in.count(2);
        for (size_t e = 0; e < entries && truncated(); ++e) {
            String entryName;
            Attachment* attachment = nullptr;
            if (!stringRef(entryName)) return false;
            bool ok = this->attachment(skin, slotIndex, entryName, attachment);
            // Filed before ok is looked at: an attachment that failed half way now belongs to the
            // skin and goes when the skeleton data is deleted.
            if (attachment) skin.setAttachment(slotIndex, entryName.isNull() ? String("") : entryName, attachment);
            if (!ok) return false;
        }
    }
    return truncated();
}

// Joins the queued meshes to their parents. It runs after the last skin, as a parent may be in any
// skin, and before the animations, because a deform timeline measures itself against the vertices
// a linked mesh takes from its parent.
bool BinarySkeletonReader::linkMeshes() {
    for (size_t i = 0; i < _linkedMeshes.size(); ++i) {
        LinkedMeshes::Entry& linked = _linkedMeshes[i];
        // No skin name means the default skin. If the skeleton has none, the null is caught below
        // and the message carries no detail.
        Skin* skin = linked.skin.isNull() ? _data->getDefaultSkin() : _data->findSkin(linked.skin);
        if (!skin) return fail("Skin of linked mesh not found", linked.skin);
        // The cast gives null both for a missing attachment and for one of another type, so a
        // region of the right name is refused as well.
        MeshAttachment* parent = dynamic_cast<MeshAttachment*>(skin->getAttachment(linked.slotIndex, linked.parent));
        if (!parent) return fail("Parent mesh not found", linked.parent);
        // The deform attachment decides which deform keys move the mesh: those of the parent when
        // it inherits them, otherwise just its own.
        linked.mesh->setDeformAttachment(linked.inheritDeform ? parent : linked.mesh);
        linked.mesh->setParentMesh(parent);
        // Needs the parent set first, since the texture coordinates being mapped are the parent's.
        linked.mesh->updateUVs();
        _loader.configureAttachment(linked.mesh);
    }
    _linkedMeshes.clear();
    return true;
}

bool BinarySkeletonReader::events() {
    size_t count = _in.count(8);
    for (size_t i = 0; i < count && truncated(); ++i) {
        String name;
        if (!stringRef(name)) return false;
        EventData* data = new (__FILE__, __LINE__) EventData(name.isNull() ? String("") : name);
        _data->getEvents().add(data);
        data->setIntValue(_in.signedVarint());
        data->setFloatValue(_in.float32());
        data->setStringValue(_in.string());
        data->setAudioPath(_in.string());
        // Volume and balance are in the file only for events with a sound. eventTimeline() makes
        // the same test on the same data, and the two must stay alike or the reads would go out of
        // step.
        if (!data->getAudioPath().isNull()) {
            data->setVolume(_in.float32());
            data->setBalance(_in.float32());
        }
    }
    return truncated();
}

// Reads how a frame leads to the next: 0 is linear and needs no call, 1 holds the value until the
// next frame, 2 is a Bezier curve with two control points. The callers skip it for the last frame,
// which has no successor and no curve in the file.
bool BinarySkeletonReader::curve(CurveTimeline& timeline, size_t frame) {
    int type = _in.byte();
    if (type == 1) {
        timeline.setStepped(frame);
    } else if (type == 2) {
        // Separate declarators are evaluated from left to right, whereas the order of function
        // arguments is unspecified. Values are therefore read into locals first, here and in the
        // timelines below, and not inside the call that uses them.
        float cx1 = _in.float32(), cy1 = _in.float32(), cx2 = _in.float32(), cy2 = _in.float32();
        timeline.setCurve(frame, cx1, cy1, cx2, cy2);
    } else if (type != 0) {
        return fail("Unknown curve type in skeleton binary");
    }
    return truncated();
}

static float maxOf(float a, float b) { return a > b ? a : b; }

// Appends a timeline for each animated property of each slot and raises duration to the latest end
// found. The timelines added belong to animation(), which deletes them if this or a later section
// fails.
bool BinarySkeletonReader::slotTimelines(Vector<Timeline*>& timelines, float& duration) {
    size_t slots = _in.count(2);
    for (size_t i = 0; i < slots && truncated(); ++i) {
        unsigned int slotIndex = _in.varint();
        if (slotIndex >= _data->getSlots().size()) return fail("Animated slot index out of range");
        size_t count = _in.count(2);
        for (size_t t = 0; t < count && truncated(); ++t) {
            int type = _in.byte();
            size_t frames = _in.count(5);
            if (!truncated()) return false;
            // Nothing is made for an empty timeline. Besides saving the object this keeps frames -
            // 1 below from wrapping round.
            if (frames == 0) continue;
            if (type == 0) {
                AttachmentTimeline* timeline = new (__FILE__, __LINE__) AttachmentTimeline((int)frames);
                timelines.add(timeline);
                timeline->setSlotIndex((int)slotIndex);
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32();
                    String name;
                    if (!stringRef(name)) return false;
                    timeline->setFrame((int)f, time, name);
                }
                // This timeline keeps its times in a list of their own, so the last is at frames -
                // 1. The end of the last frame stands for the whole timeline, which relies on the
                // frames being in order of time.
                duration = maxOf(duration, timeline->getFrames()[frames - 1]);
            } else if (type == 1) {
                ColorTimeline* timeline = new (__FILE__, __LINE__) ColorTimeline((int)frames);
                timelines.add(timeline);
                timeline->setSlotIndex((int)slotIndex);
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32();
                    Color c;
                    rgba(c, _in.int32());
                    timeline->setFrame((int)f, time, c.r, c.g, c.b, c.a);
                    if (f + 1 < frames && !curve(*timeline, f)) return false;
                }
                // Time and values lie together here, ENTRIES floats a frame with the time first.
                // With 5 entries and 3 frames the last time is at 10.
                duration = maxOf(duration, timeline->getFrames()[(frames - 1) * ColorTimeline::ENTRIES]);
            } else if (type == 2) {
                TwoColorTimeline* timeline = new (__FILE__, __LINE__) TwoColorTimeline((int)frames);
                timelines.add(timeline);
                timeline->setSlotIndex((int)slotIndex);
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32();
                    Color light;
                    rgba(light, _in.int32());
                    unsigned int dark = _in.int32();
                    // The dark color is unpacked as in slots(), with the top byte unused, but here
                    // no value stands for its absence.
                    timeline->setFrame((int)f, time, light.r, light.g, light.b, light.a, ((dark >> 16) & 0xff) / 255.0f,
                                       ((dark >> 8) & 0xff) / 255.0f, (dark & 0xff) / 255.0f);
                    if (f + 1 < frames && !curve(*timeline, f)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(frames - 1) * TwoColorTimeline::ENTRIES]);
            } else {
                return fail("Unknown slot timeline type in skeleton binary");
            }
        }
    }
    return truncated();
}

// Type 0 rotates and has one value a frame; 1, 2 and 3 translate, scale and shear with two. Eight
// bytes is the smallest frame, a time and one value, which suits the rotation and is merely a
// looser limit for the others.
bool BinarySkeletonReader::boneTimelines(Vector<Timeline*>& timelines, float& duration) {
    size_t bones = _in.count(2);
    for (size_t i = 0; i < bones && truncated(); ++i) {
        unsigned int boneIndex = _in.varint();
        if (boneIndex >= _data->getBones().size()) return fail("Animated bone index out of range");
        size_t count = _in.count(2);
        for (size_t t = 0; t < count && truncated(); ++t) {
            int type = _in.byte();
            size_t frames = _in.count(8);
            if (!truncated()) return false;
            if (frames == 0) continue;
            if (type == 0) {
                RotateTimeline* timeline = new (__FILE__, __LINE__) RotateTimeline((int)frames);
                timelines.add(timeline);
                timeline->setBoneIndex((int)boneIndex);
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32(), degrees = _in.float32();
                    timeline->setFrame((int)f, time, degrees);
                    if (f + 1 < frames && !curve(*timeline, f)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(frames - 1) * RotateTimeline::ENTRIES]);
                continue;
            }
            if (type > 3) return fail("Unknown bone timeline type in skeleton binary");
            // Scale and shear timelines are handled through the translate type, as all three share
            // its frame layout and differ in what they do with the values when applied.
            TranslateTimeline* timeline = type == 2   ? new (__FILE__, __LINE__) ScaleTimeline((int)frames)
                                          : type == 3 ? new (__FILE__, __LINE__) ShearTimeline((int)frames)
                                                      : new (__FILE__, __LINE__) TranslateTimeline((int)frames);
            timelines.add(timeline);
            timeline->setBoneIndex((int)boneIndex);
            // Of the three only a translation is a distance. Scale factors and shear angles keep
            // their stored values.
            float scale = type == 1 ? _scale : 1;
            for (size_t f = 0; f < frames && truncated(); ++f) {
                float time = _in.float32(), x = _in.float32(), y = _in.float32();
                timeline->setFrame((int)f, time, x * scale, y * scale);
                if (f + 1 < frames && !curve(*timeline, f)) return false;
            }
            duration = maxOf(duration, timeline->getFrames()[(frames - 1) * TranslateTimeline::ENTRIES]);
        }
    }
    return truncated();
}

// Reads the timelines of IK, transform and path constraints, in that order and each group with its
// own count. The first two have one timeline for a constraint; a path constraint may have several,
// each with a type byte.
bool BinarySkeletonReader::constraintTimelines(Vector<Timeline*>& timelines, float& duration) {
    size_t count = _in.count(2);
    for (size_t i = 0; i < count && truncated(); ++i) {
        unsigned int index = _in.varint();
        size_t frames = _in.count(15);
        if (!truncated()) return false;
        if (index >= _data->getIkConstraints().size()) return fail("Animated IK constraint index out of range");
        if (frames == 0) continue;
        IkConstraintTimeline* timeline = new (__FILE__, __LINE__) IkConstraintTimeline((int)frames);
        timelines.add(timeline);
        timeline->setIkConstraintIndex((int)index);
        for (size_t f = 0; f < frames && truncated(); ++f) {
            // Softness is a distance and scaled as in constraints(); the mix is a proportion and
            // is not.
            float time = _in.float32(), mix = _in.float32(), softness = _in.float32() * _scale;
            int bend = _in.signedByte();
            bool compress = _in.boolean(), stretch = _in.boolean();
            timeline->setFrame((int)f, time, mix, softness, bend, compress, stretch);
            if (f + 1 < frames && !curve(*timeline, f)) return false;
        }
        duration = maxOf(duration, timeline->getFrames()[(frames - 1) * IkConstraintTimeline::ENTRIES]);
    }
    count = _in.count(2);
    for (size_t i = 0; i < count && truncated(); ++i) {
        unsigned int index = _in.varint();
        size_t frames = _in.count(20);
        if (!truncated()) return false;
        if (index >= _data->getTransformConstraints().size()) return fail("Animated transform constraint index out of range");
        if (frames == 0) continue;
        TransformConstraintTimeline* timeline = new (__FILE__, __LINE__) TransformConstraintTimeline((int)frames);
        timelines.add(timeline);
        timeline->setTransformConstraintIndex((int)index);
        for (size_t f = 0; f < frames && truncated(); ++f) {
            float time = _in.float32(), rotate = _in.float32(), translate = _in.float32(), scale = _in.float32(),
                  shear = _in.float32();
            timeline->setFrame(f, time, rotate, translate, scale, shear);
            if (f + 1 < frames && !curve(*timeline, f)) return false;
        }
        duration = maxOf(duration, timeline->getFrames()[(frames - 1) * TransformConstraintTimeline::ENTRIES]);
    }
    count = _in.count(2);
    for (size_t i = 0; i < count && truncated(); ++i) {
        unsigned int index = _in.varint();
        if (index >= _data->getPathConstraints().size()) return fail("Animated path constraint index out of range");
        // The set-up data is needed because the timeline does not say what its values measure:
        // that depends on the constraint's modes.
        PathConstraintData* data = _data->getPathConstraints()[index];
        size_t kinds = _in.count(2);
        for (size_t k = 0; k < kinds && truncated(); ++k) {
            int type = _in.byte();
            size_t frames = _in.count(8);
            if (!truncated()) return false;
            if (frames == 0) continue;
            if (type == 0 || type == 1) {
                PathConstraintPositionTimeline* timeline =
                    type == 1 ? new (__FILE__, __LINE__) PathConstraintSpacingTimeline((int)frames)
                              : new (__FILE__, __LINE__) PathConstraintPositionTimeline((int)frames);
                timelines.add(timeline);
                timeline->setPathConstraintIndex((int)index);
                float scale = 1;
                // Follows the scaling in constraints(). With spacing mode Length and scale 0.5 a
                // key of 10 is stored as 5, while in a mode that is not a distance it stays 10.
                if (type == 1 && (data->getSpacingMode() == SpacingMode_Length || data->getSpacingMode() == SpacingMode_Fixed))
                    scale = _scale;
                if (type == 0 && data->getPositionMode() == PositionMode_Fixed) scale = _scale;
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32(), value = _in.float32();
                    timeline->setFrame((int)f, time, value * scale);
                    if (f + 1 < frames && !curve(*timeline, f)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(frames - 1) * PathConstraintPositionTimeline::ENTRIES]);
            } else if (type == 2) {
                PathConstraintMixTimeline* timeline = new (__FILE__, __LINE__) PathConstraintMixTimeline((int)frames);
                timelines.add(timeline);
                timeline->setPathConstraintIndex((int)index);
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32(), rotate = _in.float32(), translate = _in.float32();
                    timeline->setFrame((int)f, time, rotate, translate);
                    if (f + 1 < frames && !curve(*timeline, f)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[(frames - 1) * PathConstraintMixTimeline::ENTRIES]);
            } else {
                return fail("Unknown path timeline type in skeleton binary");
            }
        }
    }
    return truncated();
}

// Reads vertex animation, nested by skin, slot and attachment. The file stores for each key just
// the span of floats that differ from the set-up, and this expands it to a full list for
// setFrame(). Unweighted attachments get finished positions, weighted ones get offsets.
bool BinarySkeletonReader::deformTimelines(Vector<Timeline*>& timelines, float& duration) {
    size_t skins = _in.count(2);
    for (size_t s = 0; s < skins && truncated(); ++s) {
        Skin* skin = indexed(_data->getSkins());
        if (!truncated()) return false;
        size_t slots = _in.count(2);
        for (size_t i = 0; i < slots && truncated(); ++i) {
            unsigned int slotIndex = _in.varint();
            size_t count = _in.count(2);
            for (size_t a = 0; a < count && truncated(); ++a) {
                String name;
                if (!stringRef(name)) return false;
                VertexAttachment* attachment = dynamic_cast<VertexAttachment*>(skin->getAttachment(slotIndex, name));
                // Null covers both a missing attachment and one without vertices, such as a
                // region, which cannot be deformed.
                if (!attachment) return fail("Deformed attachment not found", name);
                bool weighted = attachment->getBones().size() > 0;
                Vector<float>& setup = attachment->getVertices();
                // A weighted attachment holds x, y, weight for each influence, and a deform moves
                // only x and y: 12 floats of set-up give 8 of deform. Without weights the two
                // lengths are the same.
                size_t deformLength = weighted ? setup.size() / 3 * 2 : setup.size();
                size_t frames = _in.count(5);
                if (!truncated()) return false;
                if (frames == 0) continue;
                DeformTimeline* timeline = new (__FILE__, __LINE__) DeformTimeline((int)frames);
                timelines.add(timeline);
                timeline->setSlotIndex((int)slotIndex);
                timeline->setAttachment(attachment);
                Vector<float> deform;
                for (size_t f = 0; f < frames && truncated(); ++f) {
                    float time = _in.float32();
                    unsigned int end = _in.varint();
                    if (!truncated()) return false;
                    // A key without vertices is the set-up: its list stays empty (see the JSON reader).
                    if (end == 0) {
                        deform.clear();
                    } else {
                        // What was read as end is the number of floats in the span, and start is
                        // where it begins: 4 and 2 fill places 2 to 5.
                        unsigned int start = _in.varint();
                        if (!truncated()) return false;
                        // The order of the tests matters: end is known not to exceed deformLength
                        // before it is subtracted, so the difference cannot wrap. Passing both
                        // also means that start + end stays within the list.
                        if ((size_t)end > deformLength || (size_t)start > deformLength - end || end > _in.remaining() / 4)
                            return fail("Deform vertices do not fit attachment", name);
                        deform.clear();
                        // Places outside the stored span remain 0, which means no offset from the
                        // set-up, and nothing is carried over from the key before.
                        deform.setSize(deformLength, 0);
                        for (size_t v = start; v < start + end; ++v) deform[v] = _in.float32() * _scale;
                        if (!weighted) {
                            // Runs over the whole list, not just the span, because each place must
                            // end up as a position. Weighted offsets are left as they are, to be
                            // added to each influence when the mesh is posed.
                            for (size_t v = 0; v < deformLength; ++v) deform[v] += setup[v];
                        }
                    }
                    timeline->setFrame((int)f, time, deform);
                    if (f + 1 < frames && !curve(*timeline, f)) return false;
                }
                duration = maxOf(duration, timeline->getFrames()[frames - 1]);
            }
        }
    }
    return truncated();
}

// Each key stores only the slots that moved and by how far, and the full order is rebuilt from
// them. With four slots and slot 0 moved by 2, place 2 takes slot 0, the rest are listed as 1, 2,
// 3 and fill the free places, giving 1, 2, 0, 3.
bool BinarySkeletonReader::drawOrderTimeline(Vector<Timeline*>& timelines, float& duration) {
    size_t frames = _in.count(5);
    if (!truncated() || frames == 0) return truncated();
    DrawOrderTimeline* timeline = new (__FILE__, __LINE__) DrawOrderTimeline((int)frames);
    timelines.add(timeline);
    int slotCount = (int)_data->getSlots().size();
    for (size_t f = 0; f < frames && truncated(); ++f) {
        float time = _in.float32();
        size_t offsetCount = _in.count(2);
        if (!truncated()) return false;
        // Must come before the list of unmoved slots is sized, where a larger count would make the
        // subtraction wrap.
        if ((int)offsetCount > slotCount) return fail("More draw order offsets than slots");
        Vector<int> drawOrder;
        // -1 marks a place not yet taken; the test for a collision and the final filling both
        // depend on it.
        drawOrder.setSize((size_t)slotCount, -1);
        Vector<int> unchanged;
        unchanged.setSize((size_t)slotCount - offsetCount, 0);
        int originalIndex = 0, unchangedIndex = 0;
        for (size_t k = 0; k < offsetCount && truncated(); ++k) {
            int slotIndex = (int)_in.varint();
            // A move towards the front is a negative number stored in 32 bits: 0xffffffff becomes
            // -1, so slot 2 goes to place 1.
            int offset = (int)_in.varint();
            if (!truncated()) return false;
            // Moved slots must be listed in rising order, since originalIndex only goes forward. A
            // repeated or earlier slot fails here, and so does a number that turned negative in
            // the cast.
            if (slotIndex < originalIndex || slotIndex >= slotCount) return fail("Bad draw order offsets");
            // Slots passed over on the way to the next moved one keep their relative order and are
            // collected for the filling below.
            while (originalIndex != slotIndex) {
                if (unchangedIndex >= (int)unchanged.size()) return fail("Bad draw order offsets");
                unchanged[unchangedIndex++] = originalIndex++;
            }
            long target = (long)originalIndex + offset;
            // The place must lie within the list and be free: two slots sent to one place would
            // leave a slot out of the order.
            if (target < 0 || target >= slotCount || drawOrder[(size_t)target] != -1) return fail("Bad draw order offsets");
            drawOrder[(size_t)target] = originalIndex++;
        }
        while (originalIndex < slotCount) {
            if (unchangedIndex >= (int)unchanged.size()) return fail("Bad draw order offsets");
            unchanged[unchangedIndex++] = originalIndex++;
        }
        // Fills the free places from the back, taking the unmoved slots from the back too, so that
        // they come out in their original order.
        for (int s = slotCount - 1; s >= 0; --s) {
            if (drawOrder[s] == -1) {
                if (unchangedIndex <= 0) return fail("Bad draw order offsets");
                drawOrder[s] = unchanged[--unchangedIndex];
            }
        }
        timeline->setFrame(f, time, drawOrder);
    }
    duration = maxOf(duration, timeline->getFrames()[frames - 1]);
    return truncated();
}

bool BinarySkeletonReader::eventTimeline(Vector<Timeline*>& timelines, float& duration) {
    size_t frames = _in.count(7);
    if (!truncated() || frames == 0) return truncated();
    EventTimeline* timeline = new (__FILE__, __LINE__) EventTimeline((int)frames);
    timelines.add(timeline);
    for (size_t f = 0; f < frames && truncated(); ++f) {
        float time = _in.float32();
        EventData* data = indexed(_data->getEvents());
        if (!truncated()) return false;
        Event* event = new (__FILE__, __LINE__) Event(time, *data);
        // Given to the timeline before the remaining fields are read, so that a failure part way
        // leaves the event there and not loose.
        timeline->setFrame(f, event);
        event->setIntValue(_in.signedVarint());
        event->setFloatValue(_in.float32());
        // A flag tells whether the key has its own text; without it the event's set-up text is
        // used. The integer and the float have no such flag and are stored with each key.
        event->setStringValue(_in.boolean() ? _in.string() : data->getStringValue());
        if (!data->getAudioPath().isNull()) {
            event->setVolume(_in.float32());
            event->setBalance(_in.float32());
        }
    }
    duration = maxOf(duration, timeline->getFrames()[frames - 1]);
    return truncated();
}

// The calls are chained in the order of the sections in the file, and the first to fail stops the
// rest. Until an Animation is made the timelines belong to nobody else, so they are deleted here
// on failure; afterwards they are the animation's.
bool BinarySkeletonReader::animation(const String& name) {
    Vector<Timeline*> timelines;
    float duration = 0;
    bool ok = slotTimelines(timelines, duration) && boneTimelines(timelines, duration) &&
              constraintTimelines(timelines, duration) && deformTimelines(timelines, duration) &&
              drawOrderTimeline(timelines, duration) && eventTimeline(timelines, duration);
    if (!ok) {
        for (size_t i = 0; i < timelines.size(); ++i) delete timelines[i];
        return false;
    }
    _data->getAnimations().add(new (__FILE__, __LINE__) Animation(name, timelines, duration));
    return true;
}

// Returns a skeleton that the caller owns, or null with a message in the error string. It is meant
// to run once for a reader, since the input position and string table are not reset.
SkeletonData* BinarySkeletonReader::read() {
    _data = new (__FILE__, __LINE__) SkeletonData();
    bool ok = header() && bones() && slots() && constraints();
    if (ok) {
        // The result is ignored because null may simply mean that there is no default skin. The
        // next line looks at both places a failure can show: the input for damage, the error
        // string for bad content in a file that is otherwise readable.
        skin(true);
        ok = truncated() && _error.isEmpty();
    }
    if (ok) {
        size_t skins = _in.count(2);
        for (size_t i = 0; i < skins && ok; ++i) ok = skin(false) != nullptr;
        ok = ok && truncated();
    }
    // Meshes must be linked before the animations below, and events read before the timelines that
    // refer to them by index.
    ok = ok && linkMeshes() && events();
    if (ok) {
        size_t animations = _in.count(7);
        for (size_t i = 0; i < animations && ok; ++i) {
            String name = _in.string();
            ok = truncated() && animation(name.isNull() ? String("") : name);
        }
        ok = ok && truncated();
    }
    if (!ok) {
        // Covers the stops that left no message, such as a failed allocation, so that null always
        // comes with an explanation.
        if (_error.isEmpty()) fail("Skeleton binary is truncated or damaged");
        delete _data;
        return nullptr;
    }
    return _data;
}

}  // namespace

// Makes a loader of its own for the atlas and marks it as owned, so that the destructor frees it.
SkeletonBinary::SkeletonBinary(Atlas* atlas)
    : _attachmentLoader(new (__FILE__, __LINE__) AtlasAttachmentLoader(atlas)), _ownsLoader(true), _scale(1) {}

// The loader stays the caller's and must live as long as this object goes on reading.
SkeletonBinary::SkeletonBinary(AttachmentLoader* attachmentLoader)
    : _attachmentLoader(attachmentLoader), _ownsLoader(false), _scale(1) {}

SkeletonBinary::~SkeletonBinary() {
    if (_ownsLoader) delete _attachmentLoader;
}

SkeletonData* SkeletonBinary::readSkeletonData(const unsigned char* binary, int length) {
    // Clears the message of an earlier call. Without this the reader would find the old text and
    // report a failure for a good file.
    _error = "";
    if (!binary || length <= 0) {
        _error = "No skeleton binary given";
        return nullptr;
    }
    if (!_attachmentLoader) {
        _error = "No attachment loader";
        return nullptr;
    }
    // A new reader for each call, so no position, string table or waiting mesh carries over from
    // one file to the next.
    BinarySkeletonReader reader(*_attachmentLoader, _scale, _error, binary, (size_t)length);
    return reader.read();
}

SkeletonData* SkeletonBinary::readSkeletonDataFile(const String& path) {
    int length = 0;
    char* bytes = SpineExtension::readFile(path, &length);
    if (!bytes || length <= 0) {
        // An empty file may still have given a buffer, which has to be freed before leaving.
        if (bytes) SpineExtension::free(bytes, __FILE__, __LINE__);
        _error = "Unable to read skeleton file: ";
        _error.append(path);
        return nullptr;
    }
    SkeletonData* data = readSkeletonData((const unsigned char*)bytes, length);
    // The buffer goes on success and failure alike, so nothing the reader builds may keep a
    // pointer into it.
    SpineExtension::free(bytes, __FILE__, __LINE__);
    return data;
}

}  // namespace spine
